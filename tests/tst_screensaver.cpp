// The screen kept on while a film plays, and only then: against a fake
// org.freedesktop.ScreenSaver on a private session bus (run inside dbus-run-session) that answers
// as late as the test says or is replaced by another, and the X server's own idle timer, read
// through its screen saver extension.

#include "support/DesktopSession.h"
#include "support/MakeClip.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

using testsupport::ended;
using testsupport::getAll;
using testsupport::media;
using testsupport::playerctl;
using testsupport::playing;
using Program = testsupport::DesktopProgram;
using Watch = testsupport::BusWatch;

// Ten seconds: time enough to pause, minimise or restart the service while it plays.
const char *const longClip = "video-quarters.mp4";

// How long the X server has seen no input, in ms.
unsigned long xIdle() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    XScreenSaverInfo info{};
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info);
    XCloseDisplay(display);
    return info.idle;
}

} // namespace

class ScreenSaverTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void screenSaverFollowsThePicture();
    void screenSaverNotForStills_data();
    void screenSaverNotForStills();
    void screenSaverNotForAnUnseenPlayer();
    void screenSaverAnswersLate_data();
    void screenSaverAnswersLate();
    void screenSaverRestarted();

private:
    testsupport::ScreenSaverService m_screenSaverService;
    testsupport::FakeScreenSaver &m_screenSaver = m_screenSaverService.saver;
    QDBusConnection &m_fakeBus = m_screenSaverService.bus;
};

void ScreenSaverTest::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    QVERIFY(m_screenSaverService.start());
}

void ScreenSaverTest::init() {
    QVERIFY(m_screenSaverService.settle());
}

void ScreenSaverTest::screenSaverFollowsThePicture() {
    const QStringList inhibited{QStringLiteral("Inhibit:Varnopi")};
    const QStringList lifted{QStringLiteral("Inhibit:Varnopi"), QStringLiteral("UnInhibit")};
    Program program(
        {media("video-quarters.mp4"), media("audio-48000.ogg"), media("video-sound.mp4")});
    QCOMPARE(m_screenSaver.calls, QStringList());

    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls, inhibited, 10000);
    // The X server's own idle timer is reset meanwhile, as input would.
    QTest::qWait(1000);
    QVERIFY2(xIdle() < 800, qPrintable(QString::number(xIdle())));

    program.component().pause();
    QTRY_COMPARE(m_screenSaver.calls, lifted);
    QTest::qWait(1000);
    QVERIFY2(xIdle() >= 800, qPrintable(QString::number(xIdle()))); // no longer reset
    program.component().run();
    QTRY_COMPARE(m_screenSaver.calls, lifted + inhibited);

    // Sound only: nothing to watch.
    program.play(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls, lifted + lifted, 10000);
    // Its end ends the single playback; a picture again, then the end of that one.
    QTRY_COMPARE_WITH_TIMEOUT(program.label(), QStringLiteral("再生終了"), 10000);
    program.play(2);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls, lifted + lifted + inhibited, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls, lifted + lifted + lifted, 10000);
    QCOMPARE(program.label(), QStringLiteral("再生終了"));

    // At exit.
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls.size(), 7, 10000);
    program.desktop.reset();
    QTRY_COMPARE(m_screenSaver.calls, lifted + lifted + lifted + lifted);
    QCOMPARE(m_screenSaver.mostHeld, 1);
    QVERIFY(m_screenSaver.held.isEmpty());
}

void ScreenSaverTest::screenSaverNotForStills_data() {
    QTest::addColumn<QStringList>("make"); // ffmpeg's arguments for the file
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture"); // something to show
    QTest::addColumn<bool>("held");    // the screen kept on

    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=3"};
    const QStringList cover{"-f", "lavfi", "-i", "color=c=red:s=64x64:d=0.04", "-frames:v", "1"};
    const QStringList asCover{"-map",         "0",    "-map", "1", "-disposition:v",
                              "attached_pic", "-c:v", "png"};
    QTest::newRow("song with a cover, mp3")
        << tone + cover + asCover + QStringList{"-c:a", "libmp3lame", "-id3v2_version", "3"}
        << "song.mp3" << true << false;
    QTest::newRow("song with a cover, m4a")
        << tone + cover + asCover + QStringList{"-c:a", "aac"} << "song.m4a" << true << false;
    QTest::newRow("image") << QStringList{"-f",        "lavfi", "-i", "color=c=blue:s=160x120",
                                          "-frames:v", "1"}
                           << "picture.png" << true << false;
    QTest::newRow("film") << QStringList{"-f",       "lavfi",
                                         "-i",       "testsrc=size=160x120:rate=25:duration=3",
                                         "-c:v",     "libx264",
                                         "-preset",  "ultrafast",
                                         "-pix_fmt", "yuv420p"}
                          << "film.mp4" << true << true;
    QTest::newRow("song") << tone + QStringList{"-c:a", "libmp3lame"} << "plain.mp3" << false
                          << false;
}

void ScreenSaverTest::screenSaverNotForStills() {
    // A cover or an image is shown, but only moving pictures keep the screen on.
    QFETCH(QStringList, make);
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QFETCH(bool, held);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    QVERIFY(testsupport::makeClip(file, make));
    Program program({file});
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), MediaComponent::Running, 10000);
    QCOMPARE(program.component().hasVideo(), picture);
    const auto *box = program.component().findChild<QWidget *>(QStringLiteral("VideoBox"));
    QVERIFY(box != nullptr);
    QTRY_COMPARE(box->isVisible(), picture);
    if (held) {
        QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls,
                                  QStringList{QStringLiteral("Inhibit:Varnopi")}, 5000);
    } else {
        QTest::qWait(500);
        QCOMPARE(m_screenSaver.calls, QStringList());
    }
    QTRY_COMPARE_WITH_TIMEOUT(program.label(), ended, 10000);
    QTRY_VERIFY(m_screenSaver.held.isEmpty());
}

void ScreenSaverTest::screenSaverNotForAnUnseenPlayer() {
    // A film going on in a player window that is minimised or hidden keeps nothing on.
    const QStringList inhibited{QStringLiteral("Inhibit:Varnopi")};
    const QStringList lifted{QStringLiteral("Inhibit:Varnopi"), QStringLiteral("UnInhibit")};
    Program program({media(longClip)});
    Form2 &player = program.form1.player();
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls, inhibited, 10000);
    player.showMinimized();
    QTRY_COMPARE(m_screenSaver.calls, lifted);
    QCOMPARE(program.state(), MediaComponent::Running);
    player.showNormal();
    QTRY_COMPARE(m_screenSaver.calls, lifted + inhibited);
    player.hide();
    QTRY_COMPARE(m_screenSaver.calls, lifted + lifted);
    QVERIFY(m_screenSaver.held.isEmpty());
}

void ScreenSaverTest::screenSaverAnswersLate_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("pausedBeforeTheAnswer");
    QTest::newRow("at once") << 0 << false;
    QTest::newRow("after 3 s, still playing") << 3000 << false;
    QTest::newRow("after 3 s, paused meanwhile") << 3000 << true;
}

void ScreenSaverTest::screenSaverAnswersLate() {
    // However late the cookie comes, it is held or given back: never left with the service.
    QFETCH(int, delayMs);
    QFETCH(bool, pausedBeforeTheAnswer);
    m_screenSaver.answerDelayMs = delayMs;
    Program program({media(longClip)});
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls, QStringList{QStringLiteral("Inhibit:Varnopi")},
                              10000);
    if (pausedBeforeTheAnswer) {
        program.component().pause();
        QTRY_COMPARE(program.state(), MediaComponent::Paused);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.answered, 1, delayMs + 5000);
    if (!pausedBeforeTheAnswer) {
        QTest::qWait(300);
        QCOMPARE(m_screenSaver.held.size(), 1); // held while the film plays
        program.component().pause();
    }
    QTRY_VERIFY(m_screenSaver.held.isEmpty());
    QCOMPARE(m_screenSaver.calls,
             (QStringList{QStringLiteral("Inhibit:Varnopi"), QStringLiteral("UnInhibit")}));
    // Playing again asks again, once; held until the end.
    program.component().run();
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.answered, 2, delayMs + 5000);
    program.desktop.reset();
    QTRY_VERIFY(m_screenSaver.held.isEmpty());
    QCOMPARE(m_screenSaver.mostHeld, 1);
}

void ScreenSaverTest::screenSaverRestarted() {
    // The session restarts its screen saver service while a film plays: the new one is asked.
    const QString name = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    QVERIFY(m_fakeBus.unregisterService(name));
    testsupport::FakeScreenSaver first;
    testsupport::FakeScreenSaver second;
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("first"));
        QVERIFY(bus.registerObject(screenSaverPath, &first, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(name));
    }
    Program program({media(longClip)});
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(first.held.size(), 1, 10000);

    // Gone with its connection, as a process that ends; then a new one takes the name.
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(name));
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
    QVERIFY(bus.registerObject(screenSaverPath, &second, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(name));
    QTRY_COMPARE_WITH_TIMEOUT(second.calls, QStringList{QStringLiteral("Inhibit:Varnopi")}, 5000);
    QCOMPARE(second.held.size(), 1);

    program.component().pause();
    QTRY_VERIFY(second.held.isEmpty());
    QCOMPARE(second.calls,
             (QStringList{QStringLiteral("Inhibit:Varnopi"), QStringLiteral("UnInhibit")}));
    QVERIFY(bus.unregisterService(name));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> back =
        m_fakeBus.interface()->registerService(name);
    QVERIFY2(back.isValid() && back.value() == QDBusConnectionInterface::ServiceRegistered,
             qPrintable(back.error().message()));
    QCOMPARE(m_screenSaver.calls, QStringList());
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    ScreenSaverTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screensaver.moc"
