// The run as the person shapes the list during it: entries removed and moved, the run repeated
// and shuffled. Driven without windows or engine, by scripts of what the person does.
#include "base/PlayerCodes.h"
#include "sequencing/PlaybackSequencer.h"
#include "sequencing/PlaylistControl.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

// The playlist window as the sequencing meets it: entries named by one letter, removed and
// moved the way Form1 does it (the selection then on the entry that took the removed one's
// place, else the one before), and the component reporting each file it is given as running.
struct ShapedPlaylist : PlaylistControl {
    QList<EntryId> entries; // an entry's id is its letter
    std::int16_t selection = -1;
    RepeatMode repeat = RepeatMode::None;
    bool shuffle = false;
    PlaybackSequencer *sequencer = nullptr;
    QStringList log; // the entries played, "end" for the end of a run
    bool put = false;

    static QString name(EntryId id) { return QString(QChar(char16_t(id))); }
    static EntryId id(const QString &name) { return name.at(0).unicode(); }

    std::int16_t selectedPosition() const override { return selection; }
    void setSelectedPosition(std::int16_t position) override { selection = position; }
    std::int16_t entryCount() const override { return std::int16_t(entries.size()); }
    MediaPath entryPath(std::int16_t position) const override {
        return QStringLiteral("/") + name(entryId(position));
    }
    EntryId entryId(std::int16_t position) const override { return entries.value(position, 0); }
    std::int16_t positionOf(EntryId entry) const override {
        return std::int16_t(entries.indexOf(entry));
    }
    RepeatMode repeatMode() const override { return repeat; }
    bool shuffled() const override { return shuffle; }
    void Saisei() override {
        if (selection < 0) {
            return;
        }
        log.append(name(entryId(selection)));
        sequencer->entryPut(entryId(selection));
        put = true;
    }
    void stopRun() override {}
    void setStatusText(const QString &) override {}
    void setClearEnabled(bool) override {}
    void showRunEnded() override { log.append(QStringLiteral("end")); }

    void move(EntryId entry, std::int16_t to) {
        const EntryId selected = entryId(selection);
        entries.move(positionOf(entry), to);
        selection = positionOf(selected); // the selection goes with its entry
    }

    void remove(std::int16_t position) {
        const EntryId removed = entryId(position);
        const EntryId selected = entryId(selection);
        const bool wasSelected = position == selection;
        entries.removeAt(position);
        selection = wasSelected ? (position < entryCount() ? position : std::int16_t(position - 1))
                                : positionOf(selected);
        sequencer->entryRemoved(removed, position, wasSelected);
    }
};

// One person's steps, each a word with its arguments:
//   run           "連続再生" on the selected entry      sel X      a click on X
//   dbl X         a double-click on X                  key N      the key N in the player
//   end           the file playing reaches its end     stop       "停止"
//   del           Delete on the selected entry         del X      the menu's 削除 on X
//   move X N      X dragged to position N              drop X     X dropped at the end
//   repeat none|track|list                              shuffle on|off
// At each end, the entry named ahead as the next (the engine's hint) must be the one played.
class Script {
public:
    Script(const QString &entries, RunEntries::RandomSource random)
        : m_sequencer(m_list, std::move(random)) {
        m_list.sequencer = &m_sequencer;
        for (const QChar letter : entries) {
            m_list.entries.append(letter.unicode());
        }
    }

    QString play(const QString &steps) {
        const QStringList words = steps.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString &word = words[i];
            const auto argument = [&] { return words.value(++i); };
            if (word == QLatin1String("run")) {
                m_sequencer.Rop_Data(m_list.entryCount());
                reported([&] { m_list.Saisei(); });
            } else if (word == QLatin1String("sel")) {
                m_list.selection = m_list.positionOf(ShapedPlaylist::id(argument()));
            } else if (word == QLatin1String("dbl")) {
                m_list.selection = m_list.positionOf(ShapedPlaylist::id(argument()));
                reported([&] { m_list.Saisei(); });
            } else if (word == QLatin1String("key")) {
                const auto key = std::int16_t('0' + argument().toInt());
                reported([&] { m_sequencer.keyPress(key); });
            } else if (word == QLatin1String("end")) {
                end();
            } else if (word == QLatin1String("stop")) {
                m_sequencer.Rop_Data(1);
                m_sequencer.stopped();
                m_sequencer.stateChange(PlayerState::Running, PlayerState::Stopped);
            } else if (word == QLatin1String("del")) {
                const bool named = i + 1 < words.size() && words[i + 1].size() == 1 &&
                                   words[i + 1].at(0).isLower();
                m_list.remove(named ? m_list.positionOf(ShapedPlaylist::id(argument()))
                                    : m_list.selection);
            } else if (word == QLatin1String("move")) {
                const EntryId moved = ShapedPlaylist::id(argument());
                m_list.move(moved, std::int16_t(argument().toInt()));
            } else if (word == QLatin1String("drop")) {
                m_list.entries.append(ShapedPlaylist::id(argument()));
            } else if (word == QLatin1String("repeat")) {
                const QString mode = argument();
                m_list.repeat = mode == QLatin1String("track")  ? RepeatMode::Track
                                : mode == QLatin1String("list") ? RepeatMode::Playlist
                                                                : RepeatMode::None;
                m_sequencer.modesChanged();
            } else if (word == QLatin1String("shuffle")) {
                m_list.shuffle = argument() == QLatin1String("on");
                m_sequencer.modesChanged();
            } else {
                QTest::qFail(qPrintable(QStringLiteral("unknown step ") + word), __FILE__,
                             __LINE__);
            }
        }
        return m_list.log.join(QLatin1Char(' '));
    }

    QStringList played() const { return m_list.log; }

private:
    using EntryId = PlaylistControl::EntryId;

    // The component reports a file it was given as running once the handler is done.
    template <typename Step> void reported(Step step) {
        m_list.put = false;
        step();
        if (m_list.put) {
            m_sequencer.stateChange(PlayerState::Stopped, PlayerState::Running);
        }
    }

    void end() {
        const std::optional<std::int16_t> hint = m_sequencer.upcomingPosition();
        const QString named = hint ? ShapedPlaylist::name(m_list.entryId(*hint)) : QString();
        const qsizetype before = m_list.log.size();
        reported([&] { m_sequencer.stateChange(PlayerState::Running, PlayerState::Stopped); });
        const QString done = m_list.log.size() > before ? m_list.log.last() : QString();
        const QString playedNow = done == QLatin1String("end") ? QString() : done;
        // A run starting again shuffled has its order drawn only then.
        if (!(named.isEmpty() && m_list.shuffle && m_list.repeat == RepeatMode::Playlist)) {
            QVERIFY2(named == playedNow,
                     qPrintable(QStringLiteral("named %1 ahead, played %2").arg(named, playedNow)));
        }
    }

    ShapedPlaylist m_list;
    PlaybackSequencer m_sequencer;
};

// Always 0: an order of b c d e comes out c d e b, of b c d as d c b... (Fisher-Yates from the
// back, each draw swapping with the first).
std::uint32_t firstAlways(std::uint32_t) {
    return 0;
}

} // namespace

class RunRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_data();
    void runs();
    void shuffledRunPlaysEachEntryOnce();
};

void RunRulesTest::runs_data() {
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("played");

    const QString five = QStringLiteral("abcde");
    const QString three = QStringLiteral("abc");

    // Removed.
    QTest::newRow("an entry ahead removed from the menu never plays")
        << five << "sel a run del c end end end end"
        << "a b d e end";
    QTest::newRow("the entry playing removed plays on; what followed it comes next")
        << five << "sel a run end del end end end end"
        << "a b c d e end";
    QTest::newRow("the selected entry removed: the run goes on from where it stood")
        << five << "sel a run sel c del end end end"
        << "a d e end";
    QTest::newRow("removed, then a click: the run goes on from the click")
        << five << "sel a run del sel d end end"
        << "a e end";
    QTest::newRow("the last entry removed while it plays ends the run")
        << five << "sel d run end del end"
        << "d e end";
    QTest::newRow("every entry removed during a run") << five << "sel b run del del del del del end"
                                                      << "b end";
    // After a run has ended, a single playback with nothing left selected still ends.
    QTest::newRow("every entry removed during a single playback")
        << three << "sel c run end dbl b del del del end"
        << "c end b end";
    QTest::newRow("the entry playing removed in a single playback ends it")
        << three << "dbl a del end"
        << "a end";
    QTest::newRow("1 after the entry playing was removed: the one before its place")
        << five << "sel a run end del key 1 end end end end"
        << "a b a c d e end";
    QTest::newRow("3 after the entry playing was removed: the one after it")
        << five << "sel a run end del key 3 end end end"
        << "a b c d e end";
    QTest::newRow("an entry that already played removed changes nothing ahead")
        << five << "sel a run end end del a end end end"
        << "a b c d e end";

    // Moved.
    QTest::newRow("an entry ahead moved to the end plays there")
        << five << "sel a run move b 4 end end end end end"
        << "a c d e b end";
    QTest::newRow("an entry played moved ahead plays again where it stands")
        << five << "sel a run end move a 4 end end end end end"
        << "a b c d e a end";
    QTest::newRow("the last entry moved up: the run ends after the new last")
        << five << "sel a run move e 1 end end end end end"
        << "a e b c d end";
    QTest::newRow("the entry playing moved to the top: the run goes on below it")
        << five << "sel c run move c 0 end end end end end"
        << "c a b d e end";
    QTest::newRow("dropped during the run: not played") << five << "sel d run drop f end end"
                                                        << "d e end";
    QTest::newRow("dropped, then moved into the run: played where it stands")
        << five << "sel c run drop f move f 3 end end end end"
        << "c f d e end";
    QTest::newRow("the run's last entry moved below a dropped one")
        << five << "sel c run drop f move e 5 end end end end"
        << "c d f e end";

    // Repeated.
    QTest::newRow("track: the entry playing starts again until the repeat is off")
        << five << "repeat track sel d run end end repeat none end end"
        << "d d d e end";
    QTest::newRow("track: a single playback repeats until 停止")
        << three << "repeat track dbl b end end stop"
        << "b b b end";
    QTest::newRow("track: the entry playing removed, the next repeats")
        << five << "repeat track sel a run end del end end stop"
        << "a a b b end";
    QTest::newRow("track: a click does not change what repeats")
        << five << "repeat track sel b run sel e end stop"
        << "b b end";
    QTest::newRow("list: the run starts again from the first entry until 停止")
        << five << "repeat list sel d run end end end stop"
        << "d e a b end";
    QTest::newRow("list: the next round is the list as it stands")
        << three << "repeat list sel b run drop d end end end end end end stop"
        << "b c a b c d a end";
    QTest::newRow("list: an entry removed in the first round is gone from the next")
        << three << "repeat list sel a run del c end end end stop"
        << "a b a b end";
    QTest::newRow("list: a single playback is not a run and ends")
        << three << "repeat list dbl c end"
        << "c end";

    // Shuffled, the random source choosing 0 each time.
    QTest::newRow("shuffled: the chosen entry first, then the rest once each")
        << five << "shuffle on sel b run end end end end"
        << "b d e c end";
    QTest::newRow("shuffled from the top") << five << "shuffle on sel a run end end end end end"
                                           << "a c d e b end";
    QTest::newRow("shuffled: an entry removed never plays")
        << five << "shuffle on sel b run del e end end end"
        << "b d c end";
    QTest::newRow("shuffled: dropped entries do not lengthen it")
        << three << "shuffle on sel a run drop d drop e end end end"
        << "a c b end";
    QTest::newRow("shuffled: an entry double-clicked meanwhile does not come again")
        << five << "shuffle on sel b run dbl e end end end"
        << "b e d c end";
    QTest::newRow("shuffled: moves change nothing in the order")
        << five << "shuffle on sel b run move d 0 move c 1 end end end end"
        << "b d e c end";
    QTest::newRow("shuffled and repeated: a new order of the whole list each round")
        << three << "shuffle on repeat list sel a run end end end end end end stop"
        << "a c b c b a b end";
    QTest::newRow("shuffled and repeated track: the entry repeats")
        << three << "shuffle on repeat track sel a run end repeat none end end end"
        << "a a c b end";
    QTest::newRow("shuffle switched on mid-run: the rest in a random order")
        << five << "sel a run end shuffle on end end end end"
        << "a b d e c end";
    QTest::newRow("shuffle switched off mid-run: the list's order from where it stands")
        << five << "shuffle on sel a run end shuffle off end end end"
        << "a c d e end";
    QTest::newRow("shuffled: 3 plays the next of the order")
        << five << "shuffle on sel a run key 3 end end end end"
        << "a c d e b end";
}

void RunRulesTest::runs() {
    QFETCH(QString, entries);
    QFETCH(QString, steps);
    QFETCH(QString, played);
    Script script(entries, firstAlways);
    QCOMPARE(script.play(steps), played);
}

void RunRulesTest::shuffledRunPlaysEachEntryOnce() {
    // With real chance: whatever the order, each of the run's entries once, the chosen one
    // first; repeated, each round all of the list, never starting with the entry just played.
    QSet<QString> orders;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator chance(seed);
        Script script(QStringLiteral("abcdefg"),
                      [&chance](std::uint32_t bound) { return chance.bounded(bound); });
        script.play(QStringLiteral("shuffle on sel c run end end end end end"));
        QStringList round = script.played();
        QCOMPARE(round.takeFirst(), QStringLiteral("c"));
        QCOMPARE(round.last(), QStringLiteral("end"));
        round.removeLast();
        std::sort(round.begin(), round.end());
        QCOMPARE(round, (QStringList{"d", "e", "f", "g"}));
        orders.insert(script.played().join(QString()));

        Script repeated(QStringLiteral("abcd"),
                        [&chance](std::uint32_t bound) { return chance.bounded(bound); });
        const QStringList rounds =
            repeated
                .play(QStringLiteral("shuffle on repeat list sel a run end end end end end "
                                     "end end end end end end stop"))
                .split(QLatin1Char(' '));
        // a, then b c d in some order, then three rounds of all four.
        QCOMPARE(rounds.size(), 4 + 4 + 4 + 1);
        for (qsizetype start = 4; start + 4 <= 12; start += 4) {
            QStringList each = rounds.mid(start, 4);
            QVERIFY2(each.first() != rounds.at(start - 1), qPrintable(rounds.join(' ')));
            std::sort(each.begin(), each.end());
            QCOMPARE(each, (QStringList{"a", "b", "c", "d"}));
        }
    }
    QVERIFY(orders.size() > 5); // the chance is used
}

QTEST_GUILESS_MAIN(RunRulesTest)
#include "tst_runrules.moc"
