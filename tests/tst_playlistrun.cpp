// Continuous play ("連続再生") through the two windows, with a media component that plays
// nothing: the run's order, what stops or moves it, the keys, the file named as the next one.
#include "support/FakeWindows.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

const QString running = QStringLiteral("を再生中");

using Windows = testsupport::FakeWindows;

} // namespace

class PlaylistRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void continuousRun_data();
    void continuousRun();
    void dropsDuringARunDoNotLengthenIt();
    void clickDuringARunMovesWhereItGoesOn();
    void stopDuringARunClosesIt();
    void stopWhileNotRunningClosesTheRun();
    void runNeedsASelection();
    void keysNavigateThroughTheWindows();
    void advanceRefusedWhileKeysDisarmed();
    void upcomingFollowsTheRun();
    void fullScreenToggle();
};

void PlaylistRunTest::continuousRun_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("start");
    QTest::newRow("from the top") << 3 << 0;
    QTest::newRow("from the middle") << 5 << 2;
    QTest::newRow("from the last entry") << 4 << 3;
}

void PlaylistRunTest::continuousRun() {
    QFETCH(int, entries);
    QFETCH(int, start);

    Windows w;
    w.dropFiles(entries);
    w.select(start);
    w.form1.player().ActiveMovie1();
    w.fake->reportsStart = true;
    QTest::mouseClick(w.form1.Command1, Qt::LeftButton);
    QCOMPARE(w.form1.Command1->text(), QStringLiteral("停止"));
    QCOMPARE(w.form1.player().sequencer().storedRopCount(), entries);
    QVERIFY(!w.form1.Command2->isEnabled());
    QCoreApplication::processEvents();

    w.finishRun();
    QStringList expected;
    for (int row = start; row < entries; ++row) {
        expected.append(w.path(row));
    }
    QCOMPARE(w.fake->played, expected);
    w.verifyRunClosed();
    QCOMPARE(w.form1.player().sequencer().storedRopCount(), 1);
}

void PlaylistRunTest::dropsDuringARunDoNotLengthenIt() {
    Windows w;
    w.startRun(2, 0);
    QCoreApplication::processEvents();
    w.dropFiles(2, QStringLiteral("/late/"));
    w.finishRun();
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1)}));
    w.verifyRunClosed();

    w.fake->type(NavigationKey::Next); // the keys still reach the added entries
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->played.last(), QStringLiteral("/late/0.mp4"));
    w.finishCurrent(); // and that playback ends on its own
    QCOMPARE(w.fake->played.size(), 3);
    QCOMPARE(w.form1.Label1->text(), QStringLiteral("再生終了"));
}

void PlaylistRunTest::clickDuringARunMovesWhereItGoesOn() {
    Windows w;
    w.startRun(5, 0);
    QCoreApplication::processEvents();
    w.select(2); // moves the selection, plays nothing
    QCOMPARE(w.fake->played.size(), 1);
    w.finishCurrent();
    QCOMPARE(w.fake->played.last(), w.path(3));
    w.select(4); // the last entry of the run: its end closes it
    w.finishCurrent();
    QCOMPARE(w.fake->played.size(), 2);
    w.verifyRunClosed();
}

void PlaylistRunTest::stopDuringARunClosesIt() {
    Windows w;
    w.startRun(4, 0);
    QCoreApplication::processEvents();
    w.form1.Command1_Click();
    QCOMPARE(w.form1.Command1->text(), QStringLiteral("連続再生"));
    QCOMPARE(w.form1.player().sequencer().storedRopCount(), 1);
    QCOMPARE(w.fake->calls.last(), QStringLiteral("stop"));
    w.finishCurrent(); // the stop's 2 -> 0
    QCOMPARE(w.fake->played.size(), 1);
    w.verifyRunClosed();
}

void PlaylistRunTest::stopWhileNotRunningClosesTheRun() {
    Windows w;
    w.dropFiles(3);
    w.select(0);
    w.form1.Command1_Click(); // the fake never reports running
    w.form1.Command1_Click();
    QCOMPARE(w.fake->calls.last(), QStringLiteral("stop"));
    w.verifyRunClosed(); // no report of an end will come to close it
}

void PlaylistRunTest::runNeedsASelection() {
    Windows w;
    for (const char *caption : {"連続再生", "停止"}) {
        w.form1.Command1->setText(QString::fromUtf8(caption));
        w.form1.Label1->clear();
        w.form1.Command1_Click();
        QCOMPARE(w.form1.Label1->text(), QStringLiteral("選択してください"));
        QCOMPARE(w.form1.Command1->text(), QString::fromUtf8(caption));
        QVERIFY(!w.form1.hasPlayer()); // nothing stored, nothing stopped, nothing played
    }
    w.dropFiles(1);
    w.select(0);
    w.form1.Command1->setText(QStringLiteral("連続再生 "));
    w.form1.Command1_Click(); // captions compare exactly: this one does nothing
    QVERIFY(!w.form1.hasPlayer());
}

void PlaylistRunTest::keysNavigateThroughTheWindows() {
    Windows w;
    w.dropFiles(3);
    w.select(0);
    w.form1.Saisei();
    w.fake->type(NavigationKey::Next); // before the first report of running
    QCOMPARE(w.fake->played.size(), 1);

    w.fake->report(PlayerState::Stopped, PlayerState::Running);
    w.fake->type(NavigationKey::Next);
    w.fake->type(NavigationKey::Next); // before entry 1 reports running: ignored
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1)}));
    QCOMPARE(w.form1.Label1->text(), w.path(1) + running);

    w.fake->report(PlayerState::Running, PlayerState::Running);
    w.fake->type(52); // not a navigation key: the keys stay armed
    w.fake->type(NavigationKey::Previous);
    QCOMPARE(w.fake->played.last(), w.path(0));
    w.fake->report(PlayerState::Running, PlayerState::Running);
    w.fake->type(NavigationKey::Same);
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1), w.path(0), w.path(0)}));
    QCOMPARE(w.form1.List1->currentRow(), 0);
}

void PlaylistRunTest::advanceRefusedWhileKeysDisarmed() {
    Windows w;
    w.dropFiles(3);
    w.select(0);
    w.form1.Command1_Click();
    w.fake->report(PlayerState::Stopped, PlayerState::Running);
    w.fake->type(NavigationKey::Next); // plays entry 1 and disarms
    w.fake->report(PlayerState::Running, PlayerState::Stopped);
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1)}));
    QVERIFY(w.runOpen());
}

void PlaylistRunTest::upcomingFollowsTheRun() {
    Windows w;
    w.startRun(6, 1);
    QCOMPARE(w.fake->upcoming, QString()); // nothing runs yet: the keys are not armed
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->upcoming, w.path(2));

    w.finishCurrent();
    QCOMPARE(w.fake->played.last(), w.path(2));
    QCOMPARE(w.fake->upcoming, w.path(3));

    w.select(0); // the run goes on from where the user moves the selection
    QCOMPARE(w.fake->upcoming, w.path(1));
    w.fake->type(NavigationKey::Next); // and from where a key goes
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->played.last(), w.path(1));
    QCOMPARE(w.fake->upcoming, w.path(2));

    w.select(5); // the last entry: its end closes the run
    QCOMPARE(w.fake->upcoming, QString());
    w.select(4);
    QCOMPARE(w.fake->upcoming, w.path(5));
    // Entries gone: nothing after the selection.
    const std::unique_ptr<QListWidgetItem> removed(w.form1.List1->takeItem(5));
    QCOMPARE(w.fake->upcoming, QString());
    w.dropFiles(1, QStringLiteral("/late/")); // not one of the run's entries
    QCOMPARE(w.fake->upcoming, QString());

    w.form1.Command1_Click(); // 停止
    QCOMPARE(w.fake->upcoming, QString());
    QCOMPARE(w.fake->calls.last(), QStringLiteral("stop"));
    w.finishCurrent();
    w.verifyRunClosed();

    w.select(0); // a single playback has nothing after it
    w.form1.Saisei();
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->played.last(), w.path(0));
    QCOMPARE(w.fake->upcoming, QString());
}

void PlaylistRunTest::fullScreenToggle() {
    Windows w;
    QTest::mouseClick(w.form1.Command3, Qt::LeftButton);
    QVERIFY(w.form1.hasPlayer());
    QVERIFY(!w.form1.player().isVisible()); // made, not shown
    QCOMPARE(w.form1.Command3->text(), QStringLiteral("デフォルトサイズ"));
    QCOMPARE(w.fake->calls, (QStringList{"fullscreen:1", "pause", "run"}));

    QTest::mouseClick(w.form1.Command3, Qt::LeftButton);
    QCOMPARE(w.form1.Command3->text(), QStringLiteral("フルスクリーン"));
    QCOMPARE(w.fake->calls, (QStringList{"fullscreen:1", "pause", "run", "fullscreen:0"}));
}

QTEST_MAIN(PlaylistRunTest)

#include "tst_playlistrun.moc"
