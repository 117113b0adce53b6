// The program's services to the desktop, through a real session bus (run inside
// dbus-run-session) and the real engine: the media controls as gdbus and playerctl see and
// drive them, and the screen saver, against a fake org.freedesktop.ScreenSaver registered here
// and the X server's own idle timer.

#include "app/Varnopi.h"
#include "desktop/DesktopIntegration.h"
#include "player/MediaComponent.h"
#include "player/MpvComponent.h"
#include "player/VolumeControl.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/RunState.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using testsupport::media;

const QString playing = QStringLiteral("を再生中");
const QString service = QStringLiteral("org.mpris.MediaPlayer2.varnopi");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

struct ToolResult {
    int code = -1;
    QString out;
};

// Runs a client while the event loop goes on: the program answers it from this very thread.
ToolResult runTool(const QString &program, const QStringList &args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QTest::qWait(10);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

ToolResult playerctl(const QStringList &args) {
    return runTool(QStringLiteral("playerctl"),
                   QStringList{QStringLiteral("-p"), QStringLiteral("varnopi")} + args);
}

// A method or a property read through gdbus, as any other client of the bus would.
ToolResult gdbusCall(const QString &method, const QStringList &args = {}) {
    return runTool(QStringLiteral("gdbus"),
                   QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                               QStringLiteral("--dest"), service, QStringLiteral("--object-path"),
                               objectPath, QStringLiteral("--method"), method} +
                       args);
}

ToolResult getAll(const QString &interface) {
    return gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.GetAll"), {interface});
}

// Stands in for the desktop's screen saver service: records what it was asked.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    QSet<uint> held;
    int mostHeld = 0;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason) {
        Q_UNUSED(reason);
        const uint cookie = ++m_lastCookie;
        calls.append(QStringLiteral("Inhibit:") + application);
        held.insert(cookie);
        mostHeld = std::max(mostHeld, static_cast<int>(held.size()));
        return cookie;
    }
    void UnInhibit(uint cookie) {
        calls.append(held.remove(cookie) ? QStringLiteral("UnInhibit")
                                         : QStringLiteral("UnInhibit:unknown"));
    }

private:
    uint m_lastCookie = 0;
};

// Notes what the program announces on the bus, seen from another connection.
class BusWatcher : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes; // org.mpris.MediaPlayer2.Player PropertiesChanged
    QList<qlonglong> seeks;

public Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &) {
        if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) {
            changes.append(changed);
        }
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

struct Program {
    Form1 form1{varnopi::engineComponentFactory()};
    // The X server's screen saver is reset every 200 ms here, to be seen within a test.
    std::unique_ptr<DesktopIntegration> desktop =
        std::make_unique<DesktopIntegration>(form1, std::chrono::milliseconds(200));

    QStringList reports;

    // Reports of running since the start (a file replacing a running one included).
    int starts() const {
        return static_cast<int>(
            std::count_if(reports.cbegin(), reports.cend(), [](const QString &r) {
                return r.endsWith(QLatin1String(">2")) && r != QLatin1String("1>2");
            }));
    }

    explicit Program(const QStringList &entries) {
        form1.show();
        form1.List1_OLEDragDrop(entries);
        QObject::connect(&form1.player().ActiveMovie1(), &MediaComponent::StateChange, &form1,
                         [this](std::int32_t oldState, std::int32_t newState) {
                             reports.append(QStringLiteral("%1>%2").arg(oldState).arg(newState));
                         });
    }

    MpvComponent &component() { return static_cast<MpvComponent &>(form1.player().ActiveMovie1()); }
    std::int32_t state() { return component().reportedState(); }
    QString label() const { return form1.Label1->text(); }
    void play(int row) {
        form1.List1->setCurrentRow(row);
        form1.List1_DblClick();
    }
};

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

class DesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void rootInterface();
    void playerctlDrivesThePlayer();
    void volumeBeforeThePlayerIsKept();
    void stopDoesWhatStopDoes_data();
    void stopDoesWhatStopDoes();
    void changesAreAnnounced();
    void screenSaverFollowsThePicture();

private:
    QDBusConnection m_fakeBus{QString()};
    FakeScreenSaver m_screenSaver;
};

void DesktopTest::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    m_fakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    QVERIFY(m_fakeBus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver,
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(m_fakeBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
}

void DesktopTest::init() {
    m_screenSaver.calls.clear();
    m_screenSaver.mostHeld = 0;
}

void DesktopTest::rootInterface() {
    Program program({media("video-sound.mp4")});
    QCOMPARE(program.desktop->mpris().serviceName(), service);
    QVERIFY(runTool(QStringLiteral("playerctl"), {QStringLiteral("-l")})
                .out.split(QLatin1Char('\n'))
                .contains(QStringLiteral("varnopi")));

    const ToolResult root = getAll(QStringLiteral("org.mpris.MediaPlayer2"));
    QCOMPARE(root.code, 0);
    for (const char *expected :
         {"'Identity': <'Varnopi'>", "'DesktopEntry': <'varnopi'>", "'CanRaise': <true>",
          "'CanQuit': <true>", "'HasTrackList': <false>", "'SupportedUriSchemes': <@as []>",
          "'SupportedMimeTypes': <@as []>"}) {
        QVERIFY2(root.out.contains(QLatin1String(expected)), qPrintable(root.out));
    }
    const ToolResult player = getAll(QStringLiteral("org.mpris.MediaPlayer2.Player"));
    for (const char *expected : {"'PlaybackStatus': <'Stopped'>", "'Rate': <1.0>",
                                 "'CanControl': <true>", "'CanGoNext': <false>"}) {
        QVERIFY2(player.out.contains(QLatin1String(expected)), qPrintable(player.out));
    }

    // A second program, the real one, takes a name of its own.
    QProcess second;
    second.start(QStringLiteral(VARNOPI_BINARY_DIR "/varnopi"), {});
    QVERIFY(second.waitForStarted());
    const QString secondName = service + QStringLiteral(".instance%1").arg(second.processId());
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(secondName), 10000);
    QVERIFY(runTool(QStringLiteral("playerctl"), {QStringLiteral("-l")})
                .out.split(QLatin1Char('\n'))
                .contains(QStringLiteral("varnopi.instance%1").arg(second.processId())));
    second.terminate();
    QVERIFY(second.waitForFinished());

    program.form1.hide();
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Raise")).code, 0);
    QTRY_VERIFY(program.form1.isVisible());
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Quit")).code, 0);
    QTRY_VERIFY(!program.form1.isVisible()); // closed, as by the user
}

void DesktopTest::playerctlDrivesThePlayer() {
    const QStringList entries{media("video-quarters.mp4"), media("video-sound.mp4"),
                              media("audio-48000.ogg")};
    Program program(entries);
    QCOMPARE(playerctl({QStringLiteral("status")}).out, QStringLiteral("Stopped"));
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), MediaComponent::Running, 10000);
    QCOMPARE(playerctl({QStringLiteral("status")}).out, QStringLiteral("Playing"));
    QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")}).out,
             QString::fromUtf8(QUrl::fromLocalFile(entries[0]).toEncoded()));
    QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}).out,
             QStringLiteral("video-quarters.mp4"));
    QTRY_COMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}).out,
                 QStringLiteral("10000000"));
    QVERIFY(getAll(QStringLiteral("org.mpris.MediaPlayer2.Player"))
                .out.contains(QLatin1String("'CanGoPrevious': <false>")));

    // Next and previous are the keys "3" and "1": the selection and the label follow.
    QCOMPARE(playerctl({QStringLiteral("next")}).code, 0);
    QTRY_COMPARE(program.form1.selectedPosition(), 1);
    QCOMPARE(program.label(), entries[1] + playing);
    QTRY_COMPARE_WITH_TIMEOUT(program.starts(), 2, 10000);
    QTRY_VERIFY(getAll(QStringLiteral("org.mpris.MediaPlayer2.Player"))
                    .out.contains(QLatin1String("'CanGoPrevious': <true>")));
    QCOMPARE(playerctl({QStringLiteral("previous")}).code, 0);
    QTRY_COMPARE(program.form1.selectedPosition(), 0);
    QCOMPARE(program.label(), entries[0] + playing);
    QTRY_COMPARE_WITH_TIMEOUT(program.starts(), 3, 10000);
    QCOMPARE(program.state(), MediaComponent::Running);

    QCOMPARE(playerctl({QStringLiteral("pause")}).code, 0);
    QTRY_VERIFY2(program.state() == MediaComponent::Paused, qPrintable(program.reports.join(u' ')));
    QCOMPARE(playerctl({QStringLiteral("status")}).out, QStringLiteral("Paused"));
    QCOMPARE(playerctl({QStringLiteral("position"), QStringLiteral("6")}).code, 0);
    QTRY_VERIFY_WITH_TIMEOUT(program.component().position() >= 5.9, 5000);
    QVERIFY(playerctl({QStringLiteral("position")}).out.startsWith(QLatin1String("6.")));
    QCOMPARE(playerctl({QStringLiteral("play-pause")}).code, 0);
    QTRY_COMPARE(program.state(), MediaComponent::Running);

    // The level the bar shows, and what the engine plays at.
    QCOMPARE(playerctl({QStringLiteral("volume"), QStringLiteral("0.4")}).code, 0);
    QTRY_COMPARE(program.component().engineDouble("volume").value_or(-1), 40.0);
    QTRY_COMPARE(program.component().findChild<QSlider *>(QStringLiteral("Volume"))->value(), 40);
    QTRY_COMPARE(playerctl({QStringLiteral("volume")}).out, QStringLiteral("0.400000"));
}

void DesktopTest::volumeBeforeThePlayerIsKept() {
    // Asked for before the player window exists: kept, told back on the bus, and played at.
    Form1 form1{varnopi::engineComponentFactory()};
    DesktopIntegration desktop(form1, std::chrono::milliseconds(200));
    form1.show();
    QCOMPARE(playerctl({QStringLiteral("volume"), QStringLiteral("0.3")}).code, 0);
    QTRY_COMPARE(playerctl({QStringLiteral("volume")}).out, QStringLiteral("0.300000"));
    QVERIFY(!form1.hasPlayer());

    form1.List1_OLEDragDrop(QStringList{media("video-sound.mp4")});
    form1.List1->setCurrentRow(0);
    form1.List1_DblClick();
    auto &component = static_cast<MpvComponent &>(form1.player().ActiveMovie1());
    QTRY_COMPARE_WITH_TIMEOUT(component.reportedState(), MediaComponent::Running, 10000);
    QTRY_COMPARE(component.engineDouble("volume").value_or(-1), 30.0);
    QTRY_COMPARE(component.findChild<QSlider *>(QStringLiteral("Volume"))->value(), 30);
    QCOMPARE(playerctl({QStringLiteral("volume")}).out, QStringLiteral("0.300000"));
}

void DesktopTest::stopDoesWhatStopDoes_data() {
    QTest::addColumn<bool>("run");
    QTest::newRow("during a run") << true;
    QTest::newRow("a single playback") << false;
}

void DesktopTest::stopDoesWhatStopDoes() {
    QFETCH(bool, run);
    Program program({media("video-quarters.mp4"), media("video-sound.mp4")});
    program.form1.List1->setCurrentRow(0);
    if (run) {
        QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
        QCOMPARE(program.form1.Command1->text(), QStringLiteral("停止"));
    } else {
        program.form1.List1_DblClick();
    }
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), MediaComponent::Running, 10000);
    QCOMPARE(playerctl({QStringLiteral("stop")}).code, 0);
    QTRY_VERIFY2(testsupport::runClosed(program.form1),
                 qPrintable(testsupport::describeRun(program.form1)));
    QCOMPARE(program.form1.player().sequencer().storedRopCount(), 1);
    QCOMPARE(playerctl({QStringLiteral("status")}).out, QStringLiteral("Stopped"));
    QTest::qWait(300);
    QCOMPARE(program.form1.selectedPosition(), 0); // nothing more played
    QCOMPARE(program.state(), MediaComponent::Stopped);
}

void DesktopTest::changesAreAnnounced() {
    Program program({media("video-quarters.mp4")});
    QDBusConnection watcherBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
    BusWatcher watcher;
    QVERIFY(watcherBus.connect(service, objectPath,
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &watcher,
                               SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    QVERIFY(watcherBus.connect(service, objectPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                               QStringLiteral("Seeked"), &watcher, SLOT(seeked(qlonglong))));

    const auto announced = [&watcher](const QString &property) {
        QList<QVariant> values;
        for (const QVariantMap &change : std::as_const(watcher.changes)) {
            if (change.contains(property)) {
                values.append(change.value(property));
            }
        }
        return values;
    };
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(announced(QStringLiteral("PlaybackStatus")),
                              QList<QVariant>{QStringLiteral("Playing")}, 10000);
    QTRY_VERIFY(!announced(QStringLiteral("Metadata")).isEmpty());
    QTRY_COMPARE(announced(QStringLiteral("CanSeek")), QList<QVariant>{true});

    program.component().pause();
    QTRY_COMPARE(announced(QStringLiteral("PlaybackStatus")).value(1),
                 QVariant(QStringLiteral("Paused")));
    QTest::keyClick(&program.component(), Qt::Key_Down);
    QTRY_COMPARE(announced(QStringLiteral("Volume")), QList<QVariant>{0.95});
    QTest::keyClick(&program.component(), Qt::Key_Right);
    QTRY_COMPARE(watcher.seeks.size(), 1);
    QVERIFY(watcher.seeks[0] >= 5000000);
    QCOMPARE(announced(QStringLiteral("Position")), QList<QVariant>{}); // never announced
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
}

void DesktopTest::screenSaverFollowsThePicture() {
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

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
