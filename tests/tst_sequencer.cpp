// The decisions of playback along the list, driven without windows or engine.
#include "base/PlayerCodes.h"
#include "sequencing/PlaybackSequencer.h"
#include "sequencing/PlaylistControl.h"

#include <QTest>

namespace {

struct RecordingPlaylist : PlaylistControl {
    // Positions count from 0, and -1 means nothing is selected. Tests write this field directly to
    // set a scene, because going through setSelectedPosition() would leave a log entry.
    std::int16_t selection = -1;
    std::int16_t count = 0;
    QStringList log;
    // Runs inside Saisei(), while the sequencer's own call is still in progress, so a test can
    // look at its state at the moment of handing over. Left unset, it is skipped.
    std::function<void()> onSaisei;
    std::function<void()> onEffect; // called after each end-of-run effect

    std::int16_t selectedPosition() const override { return selection; }
    void setSelectedPosition(std::int16_t position) override {
        selection = position;
        log.append(QStringLiteral("select %1").arg(position));
    }
    std::int16_t entryCount() const override { return count; }
    MediaPath entryPath(std::int16_t position) const override {
        return QStringLiteral("/e%1").arg(position);
    }
    // Nothing is removed or moved here: an entry is its position.
    EntryId entryId(std::int16_t position) const override {
        // Ids start at 1 so that 0 can mean no entry. With 5 entries, position 4 gives id 5, while
        // positions -1 and 5 give 0. positionOf() must stay the exact inverse: id 5 gives 4, ids 0
        // and 6 give -1.
        return position >= 0 && position < count ? EntryId(position + 1) : 0;
    }
    std::int16_t positionOf(EntryId id) const override {
        return id >= 1 && id <= EntryId(count) ? std::int16_t(id - 1) : std::int16_t{-1};
    }
    // With no repeat and no shuffle the next entry is plainly selection + 1, which the expected
    // logs below count on.
    RepeatMode repeatMode() const override { return RepeatMode::None; }
    bool shuffled() const override { return false; }
    void Saisei() override {
        // Logs the selection as it stands at the call, so "select 1, play 1" also proves the
        // selection was moved first. Played too early, the entry would show the old position.
        log.append(QStringLiteral("play %1").arg(selection));
        if (onSaisei) {
            onSaisei();
        }
    }
    void stopRun() override {} // the player window's to call, never the sequencer's
    void setStatusText(const QString &text) override { effect(QStringLiteral("label ") + text); }
    void setClearEnabled(bool enabled) override {
        effect(
            QStringLiteral("clear %1").arg(enabled ? QStringLiteral("on") : QStringLiteral("off")));
    }
    void showRunEnded() override { effect(QStringLiteral("caption 連続再生")); }
    // The entry is logged before the callback runs. Selecting and playing do not pass through
    // here, so onEffect fires for the label, clear button and caption alone.
    void effect(const QString &entry) {
        log.append(entry);
        if (onEffect) {
            onEffect();
        }
    }
};

// Arms the keys the only way the program can: a report of running.
void arm(PlaybackSequencer &sequencer, RecordingPlaylist &playlist) {
    sequencer.stateChange(PlayerState::Stopped, PlayerState::Running);
    // Drops whatever arming may have logged, so a test sees only what it causes itself. Selection
    // and count are left as they were.
    playlist.log.clear();
}

} // namespace

class SequencerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
    void keysAreIgnoredUntilTheFirstReportOfRunning();
    void oneNavigationPerReportOfRunning();
    void reports_data();
    void reports();
    void stopClosesTheRunOnce_data();
    void stopClosesTheRunOnce();
    void endOfRunWritesItsEffectsInOrder();
    void storedLengthIsTheValuePassed();
    void upcomingIsWhatAnEndWouldPlay();
};

void SequencerTest::keys_data() {
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("log");
    // 0 where the key navigated and so used up the arming, 1 where it was passed over and the keys
    // stay armed.
    QTest::addColumn<int>("armedAfter");

    const QStringList none;
    QTest::newRow("1 moves back") << 2 << 5 << int(NavigationKey::Previous)
                                  << QStringList{"select 1", "play 1"} << 0;
    QTest::newRow("1 at the top passes") << 0 << 5 << int(NavigationKey::Previous) << none << 1;
    QTest::newRow("1 with nothing selected passes")
        << -1 << 5 << int(NavigationKey::Previous) << none << 1;
    QTest::newRow("2 replays") << 3 << 5 << int(NavigationKey::Same)
                               << QStringList{"select 3", "play 3"} << 0;
    QTest::newRow("2 with nothing selected passes")
        << -1 << 5 << int(NavigationKey::Same) << none << 1;
    QTest::newRow("2 on an empty list passes") << -1 << 0 << int(NavigationKey::Same) << none << 1;
    QTest::newRow("3 moves on") << 3 << 5 << int(NavigationKey::Next)
                                << QStringList{"select 4", "play 4"} << 0;
    QTest::newRow("3 at the last entry passes") << 4 << 5 << int(NavigationKey::Next) << none << 1;
    // The ordinary step covers this case too: -1 + 1 = 0, the first entry.
    QTest::newRow("3 with nothing selected takes the first")
        << -1 << 5 << int(NavigationKey::Next) << QStringList{"select 0", "play 0"} << 0;
    QTest::newRow("3 on an empty list passes") << -1 << 0 << int(NavigationKey::Next) << none << 1;
    // 52 is the character code of "4", right after that of "3".
    QTest::newRow("another key passes") << 2 << 5 << 52 << none << 1;
    QTest::newRow("a letter passes") << 2 << 5 << int('a') << none << 1;
}

void SequencerTest::keys() {
    QFETCH(int, selection);
    QFETCH(int, count);
    QFETCH(int, key);
    QFETCH(QStringList, log);
    QFETCH(int, armedAfter);

    RecordingPlaylist playlist;
    PlaybackSequencer sequencer(playlist);
    arm(sequencer, playlist);
    playlist.selection = static_cast<std::int16_t>(selection);
    playlist.count = static_cast<std::int16_t>(count);

    // What the desktop's Next and Previous ask beforehand.
    QCOMPARE(sequencer.wouldPlay(static_cast<std::int16_t>(key)), !log.isEmpty());

    // Neither 0 nor 1, so the check for 0 at the end also fails if Saisei() was never reached.
    std::int16_t armedWhilePlaying = -1;
    playlist.onSaisei = [&] { armedWhilePlaying = sequencer.keyArmed(); };
    sequencer.keyPress(static_cast<std::int16_t>(key));

    QCOMPARE(playlist.log, log);
    QCOMPARE(sequencer.keyArmed(), armedAfter);
    if (!log.isEmpty()) {
        QCOMPARE(armedWhilePlaying, 0); // disarmed before the entry is handed over
    }
}

void SequencerTest::keysAreIgnoredUntilTheFirstReportOfRunning() {
    RecordingPlaylist playlist;
    // The middle of three entries: each of the three keys has somewhere to go, so only the missing
    // arming can hold them back.
    playlist.selection = 1;
    playlist.count = 3;
    PlaybackSequencer sequencer(playlist);
    QCOMPARE(sequencer.keyArmed(), 0);
    QCOMPARE(sequencer.storedRopCount(), 0);
    for (const std::int16_t key :
         {NavigationKey::Previous, NavigationKey::Same, NavigationKey::Next}) {
        QVERIFY(!sequencer.wouldPlay(key));
        sequencer.keyPress(key);
    }
    sequencer.stateChange(PlayerState::Stopped, PlayerState::Paused); // not running: still unarmed
    sequencer.keyPress(NavigationKey::Next);
    QVERIFY(playlist.log.isEmpty());
}

void SequencerTest::oneNavigationPerReportOfRunning() {
    RecordingPlaylist playlist;
    playlist.selection = 0;
    playlist.count = 5;
    PlaybackSequencer sequencer(playlist);
    // Long enough that the stop reported below, at position 1, falls mid-run. It would move on to
    // entry 2 if the keys were armed.
    sequencer.Rop_Data(5);
    arm(sequencer, playlist);

    sequencer.keyPress(NavigationKey::Next);
    sequencer.keyPress(NavigationKey::Next); // typed before the next entry reports running
    // An advance arriving meanwhile is refused.
    sequencer.stateChange(PlayerState::Running, PlayerState::Stopped);
    // A single pair shows that both the second key and the stop were turned down.
    QCOMPARE(playlist.log, (QStringList{"select 1", "play 1"}));
    QCOMPARE(sequencer.keyArmed(), 0);

    // A new state of running is enough to arm, even when the old state was running as well. The
    // key that follows then moves from 1 to 2.
    sequencer.stateChange(PlayerState::Running, PlayerState::Running); // the new entry runs
    sequencer.keyPress(NavigationKey::Next);
    QCOMPARE(playlist.log.last(), QStringLiteral("play 2"));
}

void SequencerTest::reports_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("oldState");
    QTest::addColumn<int>("newState");
    QTest::addColumn<QString>("outcome"); // "end", "advance" or "none"

    // A list of 5 entries throughout.
    QTest::newRow("run of 5 mid-way advances")
        << 5 << 2 << int(PlayerState::Running) << int(PlayerState::Stopped) << "advance";
    QTest::newRow("run of 5 at entry 4 ends")
        << 5 << 4 << int(PlayerState::Running) << int(PlayerState::Stopped) << "end";
    // Entry 4 exists in the list, but 3 + 1 = 4 is not below 3: the run's length decides, not the
    // list's.
    QTest::newRow("run of 3 past its end ends")
        << 3 << 3 << int(PlayerState::Running) << int(PlayerState::Stopped) << "end";
    QTest::newRow("single playback ends")
        << 1 << 2 << int(PlayerState::Running) << int(PlayerState::Stopped) << "end";
    // -1 + 1 = 0 is not below 0, so the run ends. With length 1, as in the next row, 0 is below 1
    // and the first entry plays.
    QTest::newRow("never stored, nothing selected, ends")
        << 0 << -1 << int(PlayerState::Running) << int(PlayerState::Stopped) << "end";
    QTest::newRow("length 1, nothing selected, feeds 3")
        << 1 << -1 << int(PlayerState::Running) << int(PlayerState::Stopped) << "advance";
    QTest::newRow("2 to paused does nothing")
        << 5 << 2 << int(PlayerState::Running) << int(PlayerState::Paused) << "none";
    // Paused by the player's own button, then stopped: ended all the same.
    QTest::newRow("paused to stopped mid-way advances")
        << 5 << 2 << int(PlayerState::Paused) << int(PlayerState::Stopped) << "advance";
    QTest::newRow("paused to stopped at the end ends")
        << 1 << 4 << int(PlayerState::Paused) << int(PlayerState::Stopped) << "end";
    QTest::newRow("stopped to running does nothing")
        << 5 << 2 << int(PlayerState::Stopped) << int(PlayerState::Running) << "none";
    // Entry 4 in a run of 5 would end on a stop from running or paused. An old state of 3 is
    // neither, so even the new state of stopped has no effect.
    QTest::newRow("odd codes do nothing") << 5 << 4 << 3 << int(PlayerState::Stopped) << "none";
}

void SequencerTest::reports() {
    QFETCH(int, stored);
    QFETCH(int, selection);
    QFETCH(int, oldState);
    QFETCH(int, newState);
    QFETCH(QString, outcome);

    RecordingPlaylist playlist;
    playlist.count = 5;
    PlaybackSequencer sequencer(playlist);
    arm(sequencer, playlist);
    sequencer.Rop_Data(static_cast<std::int16_t>(stored));
    playlist.selection = static_cast<std::int16_t>(selection);

    sequencer.stateChange(oldState, newState);

    const QStringList endLog{"label 再生終了", "clear on", "caption 連続再生"};
    if (outcome == QLatin1String("end")) {
        QCOMPARE(playlist.log, endLog);
        // An end resets the length to 1 whatever it was before, be it 5, 3 or 0.
        QCOMPARE(sequencer.storedRopCount(), 1);
    } else if (outcome == QLatin1String("advance")) {
        const int next = selection + 1;
        QCOMPARE(playlist.log, (QStringList{QStringLiteral("select %1").arg(next),
                                            QStringLiteral("play %1").arg(next)}));
        // An advance must keep the length, since the next stop is measured against the same run.
        QCOMPARE(sequencer.storedRopCount(), stored);
    } else {
        QVERIFY2(playlist.log.isEmpty(), qPrintable(playlist.log.join(QLatin1Char(','))));
        QCOMPARE(sequencer.storedRopCount(), stored);
    }
}

void SequencerTest::stopClosesTheRunOnce_data() {
    QTest::addColumn<QStringList>("reports"); // "old>new", before the stop
    QTest::addColumn<bool>("endFollows");     // the playback reports its end after the stop

    QTest::newRow("nothing reported yet: loading") << QStringList{} << false;
    // The codes are PlayerState values: 0 stopped, 1 paused, 2 running.
    QTest::newRow("running") << QStringList{"0>2"} << true;
    QTest::newRow("paused") << QStringList{"0>2", "2>1"} << true;
    QTest::newRow("resumed") << QStringList{"0>2", "2>1", "1>2"} << true;
    // The stop that caused the advance has been used up and the new entry has not yet run, so no
    // further report will come to close the run.
    QTest::newRow("the next entry loading after an advance") << QStringList{"0>2", "2>0"} << false;
    // The entry that was running has not reported its stop yet, so that report is still to come,
    // unlike after an advance.
    QTest::newRow("a key's entry loading in place of one running")
        << QStringList{"0>2", "key 51"} << true;
}

void SequencerTest::stopClosesTheRunOnce() {
    QFETCH(QStringList, reports);
    QFETCH(bool, endFollows);

    // "停止" in a run of 5 from the top: the length goes to 1, the component stops.
    RecordingPlaylist playlist;
    playlist.count = 5;
    playlist.selection = 0;
    PlaybackSequencer sequencer(playlist);
    sequencer.Rop_Data(5);
    // The state last reported, used as the old state of the closing report. A key leaves it alone,
    // so the last row closes with running to stopped.
    std::int32_t last = PlayerState::Stopped;
    for (const QString &report : reports) {
        if (report.startsWith(QLatin1String("key "))) {
            // Skips the four characters of "key ", so "key 51" presses 51. Such an entry has no
            // ">" and must not reach the split below, where codes.at(1) would be out of range.
            sequencer.keyPress(static_cast<std::int16_t>(report.mid(4).toInt()));
            continue;
        }
        const QStringList codes = report.split(QLatin1Char('>'));
        last = codes.at(1).toInt();
        sequencer.stateChange(codes.at(0).toInt(), last);
    }
    // Without this the stop's report could advance instead: in the running row 0 + 1 is below 5,
    // but not below 1.
    sequencer.Rop_Data(1);
    playlist.log.clear();

    sequencer.stopped();
    const QStringList endLog{"label 再生終了", "clear on", "caption 連続再生"};
    // If the end is still to be reported, stopped() must write nothing, or the effects would
    // appear twice.
    QCOMPARE(playlist.log, endFollows ? QStringList{} : endLog);
    QCOMPARE(sequencer.storedRopCount(), 1);
    if (endFollows) {
        // In the key row the keys are disarmed at this point, yet the end still goes through:
        // disarming holds back an advance, not an end.
        sequencer.stateChange(last, PlayerState::Stopped); // the stop's report closes it
        QCOMPARE(playlist.log, endLog);
    }
}

void SequencerTest::endOfRunWritesItsEffectsInOrder() {
    RecordingPlaylist playlist;
    playlist.count = 2;
    playlist.selection = 1;
    PlaybackSequencer sequencer(playlist);
    // Entry 1 is the last of a run of 2 (1 + 1 = 2), so the stop below ends it.
    sequencer.Rop_Data(2);
    arm(sequencer, playlist);

    // Label, then the stored length, then the clear button, then the caption.
    QList<int> storedAtEachEffect;
    playlist.onEffect = [&] { storedAtEachEffect.append(sequencer.storedRopCount()); };
    sequencer.stateChange(PlayerState::Running, PlayerState::Stopped);
    QCOMPARE(playlist.log, (QStringList{"label 再生終了", "clear on", "caption 連続再生"}));
    // The label is written while the length is still 2; by the clear button and the caption it is
    // already 1.
    QCOMPARE(storedAtEachEffect, (QList<int>{2, 1, 1}));
    QCOMPARE(sequencer.keyArmed(), 1); // the keys stay armed after the end

    // The length is 1 by now, but it does not limit the keys: Previous goes from 1 to 0.
    sequencer.keyPress(NavigationKey::Previous); // and still navigate
    QCOMPARE(playlist.log.last(), QStringLiteral("play 0"));
}

void SequencerTest::storedLengthIsTheValuePassed() {
    RecordingPlaylist playlist;
    PlaybackSequencer sequencer(playlist);
    // The largest value a std::int16_t holds. The list is empty here, so this also shows that the
    // length is not cut to the number of entries.
    const std::int16_t length = 32767;
    sequencer.Rop_Data(length);
    QCOMPARE(sequencer.storedRopCount(), 32767);
}

void SequencerTest::upcomingIsWhatAnEndWouldPlay() {
    // Over every combination of run length, selection, list length and arming around the
    // edges: the hint names exactly the entry that the end of the playback then plays.
    for (const int stored : {0, 1, 2, 3, 5, 6}) {
        for (int selection = -1; selection <= 5; ++selection) {
            for (const int count : {0, 1, 3, 5, 6}) {
                for (const bool armed : {false, true}) {
                    // Built afresh for each case, because the stop changes the selection, the
                    // length and the log.
                    RecordingPlaylist playlist;
                    playlist.count = static_cast<std::int16_t>(count);
                    PlaybackSequencer sequencer(playlist);
                    if (armed) {
                        arm(sequencer, playlist);
                    }
                    sequencer.Rop_Data(static_cast<std::int16_t>(stored));
                    playlist.selection = static_cast<std::int16_t>(selection);

                    const std::optional<std::int16_t> upcoming = sequencer.upcomingPosition();
                    QVERIFY(playlist.log.isEmpty()); // it only looks
                    sequencer.stateChange(PlayerState::Running, PlayerState::Stopped);
                    // Keeps only the plays: no select, label, clear or caption entry contains
                    // "play ".
                    const QStringList played = playlist.log.filter(QStringLiteral("play "));
                    const QString expected =
                        upcoming ? QStringLiteral("play %1").arg(*upcoming) : QString();
                    // With nothing played, value(0) yields an empty string, which equals the empty
                    // expectation for no hint. The size check catches a second play that value(0)
                    // alone would miss.
                    QVERIFY2(played.value(0) == expected && played.size() <= 1,
                             qPrintable(QStringLiteral("run %1, selection %2, %3 entries, %4: "
                                                       "hint \"%5\", end did \"%6\"")
                                            .arg(stored)
                                            .arg(selection)
                                            .arg(count)
                                            .arg(QLatin1String(armed ? "armed" : "unarmed"))
                                            .arg(expected, playlist.log.join(QLatin1Char(',')))));
                }
            }
        }
    }
}

// Starts a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SequencerTest)
#include "tst_sequencer.moc"
