// Continuous play and key navigation through the real windows and the real engine.
#include "app/Varnopi.h"
#include "component/MediaComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/RunState.h"
#include "support/TestMedia.h"
#include "support/WindowPlacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

namespace {

using testsupport::media;

const QString ended = QStringLiteral("再生終了");
const QString playing = QStringLiteral("を再生中");

struct Program {
    Form1 form1{varnopi::engineComponentFactory()};
    QStringList started; // Label1 at each report of running, i.e. what the user saw start

    explicit Program(const QStringList &entries) {
        form1.show();
        form1.List1_OLEDragDrop(entries);
        form1.player(); // made now so that every report is seen
        QObject::connect(&component(), &MediaComponent::StateChange, &form1,
                         [this](std::int32_t, std::int32_t newState) {
                             if (newState == MediaComponent::Running) {
                                 started.append(form1.Label1->text());
                             }
                         });
    }

    MediaComponent &component() { return form1.player().ActiveMovie1(); }
    QString label() const { return form1.Label1->text(); }
    bool armed() { return form1.player().sequencer().keyArmed() == 1; }
};

} // namespace

class RunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runPlaysToTheEndPastAnUnplayableEntry();
    void keysMoveThroughTheList();
    void stopClosesTheRun();
    void runFollowsTheUser();
    void fullScreenChosenBeforePlaybackFillsTheScreen();
};

void RunTest::runPlaysToTheEndPastAnUnplayableEntry() {
    // One the engine refuses, one deleted once it was named as the next.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString doomed = dir.filePath(QStringLiteral("deleted.mp4"));
    QVERIFY(QFile::copy(media("video-silent.mp4"), doomed));
    const QStringList entries{media("video-sound.mp4"), media("text.txt"), media("audio-48000.ogg"),
                              doomed, media("video-silent.mp4")};
    Program program(entries);
    program.form1.List1->setCurrentRow(0);
    QObject::connect(&program.component(), &MediaComponent::StateChange, &program.form1, [&] {
        if (program.started.size() == 3 && QFile::exists(doomed)) {
            QVERIFY(QFile::remove(doomed)); // the player window named it at that start
        }
    });

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QCOMPARE(program.form1.Command1->text(), QStringLiteral("停止"));
    QTRY_COMPARE_WITH_TIMEOUT(program.label(), ended, 20000);
    const qint64 elapsed = clock.elapsed();

    QStringList expected;
    for (const QString &entry : entries) {
        expected.append(entry + playing);
    }
    QCOMPARE(program.started, expected);
    QVERIFY2(testsupport::runClosed(program.form1),
             qPrintable(testsupport::describeRun(program.form1)));
    // Three one-second clips, the pictures one after the other. The end of a file with sound is
    // reported while its last fraction of a second still plays from the buffer, under the start
    // of the next file. The unplayable ones cost next to nothing.
    QVERIFY2(elapsed > 2500 && elapsed < 8000, qPrintable(QString::number(elapsed)));
    qInfo("run of 3 s of media took %lld ms", elapsed);
}

void RunTest::keysMoveThroughTheList() {
    Program program(
        {media("video-sound.mp4"), media("video-silent.mp4"), media("audio-44100.mp3")});
    program.form1.List1->setCurrentRow(0);
    program.form1.List1_DblClick();
    QTRY_VERIFY(program.armed());
    program.component().setFocus();

    QTest::keyClick(&program.component(), '3');
    QCOMPARE(program.form1.List1->currentRow(), 1);
    QTRY_COMPARE(program.started.size(), 2);
    QCOMPARE(program.started.last(), media("video-silent.mp4") + playing);

    QTRY_VERIFY(program.armed());
    QTest::keyClick(&program.component(), '3');
    QTRY_COMPARE(program.started.size(), 3);
    QCOMPARE(program.form1.List1->currentRow(), 2);

    QTRY_VERIFY(program.armed());
    QTest::keyClick(&program.component(), '1');
    QTRY_COMPARE(program.started.size(), 4);
    QCOMPARE(program.started.last(), media("video-silent.mp4") + playing);

    // A single playback: its end closes it.
    QTRY_COMPARE_WITH_TIMEOUT(program.label(), ended, 5000);
    QVERIFY(program.form1.Command2->isEnabled());
}

void RunTest::stopClosesTheRun() {
    Program program(
        {media("video-sound.mp4"), media("video-silent.mp4"), media("audio-44100.mp3")});
    program.form1.List1->setCurrentRow(0);
    program.form1.Command1_Click();
    QTRY_COMPARE(program.started.size(), 1);

    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QCOMPARE(program.form1.Command1->text(), QStringLiteral("連続再生"));
    QTRY_VERIFY2_WITH_TIMEOUT(testsupport::runClosed(program.form1),
                              qPrintable(testsupport::describeRun(program.form1)), 3000);
    QTest::qWait(1500); // nothing else starts
    QCOMPARE(program.started.size(), 1);
}

void RunTest::runFollowsTheUser() {
    // Whatever was named as the next entry, the user's choices win: a key, a double-click on
    // another entry; the run then goes on from there to its end.
    const QStringList entries{media("video-sound.mp4"), media("video-silent.mp4"),
                              media("audio-44100.mp3"), media("video-pixels-3x2.mp4"),
                              media("audio-48000.ogg")};
    Program program(entries);
    PlaylistBox &list = *program.form1.List1;
    list.setCurrentRow(0);
    program.form1.Command1_Click();
    QTRY_COMPARE(program.started.size(), 1);

    QTest::keyClick(&program.component(), '3');
    QTRY_COMPARE(program.started.size(), 2);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                       list.visualItemRect(list.item(3)).center());
    QTRY_COMPARE(program.started.size(), 3);

    QTRY_COMPARE_WITH_TIMEOUT(program.label(), ended, 10000);
    QStringList expected;
    for (const int entry : {0, 1, 3, 4}) {
        expected.append(entries.at(entry) + playing);
    }
    QCOMPARE(program.started, expected);
    QVERIFY(program.form1.Command2->isEnabled());
}

void RunTest::fullScreenChosenBeforePlaybackFillsTheScreen() {
    Program program({media("video-sound.mp4")});
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command3, Qt::LeftButton);
    program.form1.List1_DblClick();
    Form2 &player = program.form1.player();
    const QSize screen = player.screen()->geometry().size();
    // Slow under the sanitizers: the first start also sets up the engine's drawing.
    QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 20000);
    // The window manager must grant it: it refuses full screen to some kinds of window.
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::windowPlacement(player),
                              testsupport::fullScreenPlacement(player), 15000);
    QTRY_COMPARE(program.component().size(), screen);

    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(player.winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    QVERIFY(xprop.waitForFinished(5000));
    const QByteArray state = xprop.readAllStandardOutput();
    QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), state.constData());
    QVERIFY2(state.contains("_NET_WM_STATE_FULLSCREEN"), state.constData());

    QTest::mouseClick(program.form1.Command3, Qt::LeftButton); // back to the window
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::windowPlacement(player).startsWith(u"windowed"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(player.size(), program.component().size(), 15000);
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    RunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_run.moc"
