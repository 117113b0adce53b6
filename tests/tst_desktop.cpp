// The media controls (MPRIS) through a real session bus (run inside dbus-run-session) and the
// real engine: both interfaces as gdbus and playerctl see and drive them, property by property
// and method by method.

#include "support/DesktopSession.h"
#include "support/MakeClip.h"
#include "support/RunState.h"
#include "support/TestMedia.h"

#include "component/VolumeControl.h"
#include "playlist/PlaylistMenu.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QHostAddress>
#include <QPushButton>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using testsupport::ended;
using testsupport::getAll;
using testsupport::media;
using testsupport::playerctl;
using testsupport::playing;
using Program = testsupport::DesktopProgram;
using Watch = testsupport::BusWatch;
using testsupport::applicationCall;
using testsupport::gdbusCall;
using testsupport::objectPath;
using testsupport::playerInterface;
using testsupport::playerProperty;
using testsupport::runTool;
using testsupport::service;
using testsupport::ToolResult;

// Ten seconds: time enough to pause, seek and stop in it.
const char *const longClip = "video-quarters.mp4";
// The second of the two entries the tables start with. Both names also stand as plain text in the
// xesam:title values playerProperties_data() expects, so a renamed clip must be changed there too.
const char *const longClip2 = "video-quarters-5x4.mp4";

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
    void playerProperties_data();
    void playerProperties();
    void playerMethods_data();
    void playerMethods();
    void fileOfUnknownLength();
    void runStaysPlayingBetweenEntries();
    void repeatAndShuffleOverTheBus();
    void openFromTheDesktop_data();
    void openFromTheDesktop();
    void openOfTensOfThousands();
    void applicationHasNoActions();

private:
    void enter(Program &program, const QString &situation);

    testsupport::ScreenSaverService m_screenSaverService;
    // A shorthand into the service above, so it has to stay declared after it: members are
    // initialised in the order of their declaration.
    testsupport::FakeScreenSaver &m_screenSaver = m_screenSaverService.saver;
};

// A failure here makes the test framework skip the tests, so a missing session bus gives one clear
// message instead of a timeout in each of them.
void DesktopTest::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    QVERIFY(m_screenSaverService.start());
}

// runStaysPlayingBetweenEntries() compares the complete list of screen saver calls, so a call
// still on its way from an earlier program must not land in the next test.
void DesktopTest::init() {
    QVERIFY(m_screenSaverService.settle());
}

// Puts the program in one of the situations the tables below start from.
void DesktopTest::enter(Program &program, const QString &situation) {
    // Waits for the component's state and then for the bus to tell the same, because the bus may
    // follow a moment later and the tests read their starting values there. A failed check inside
    // this lambda returns from the lambda alone, so enter() goes on; its callers ask
    // currentTestFailed().
    const auto waitRunning = [&program] {
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), MediaComponent::Running, 10000);
        QVERIFY(program.waitForStatus(QStringLiteral("Playing")));
    };
    const auto pause = [&program] {
        program.component().pause();
        QVERIFY(program.waitForStatus(QStringLiteral("Paused")));
    };
    // The entries are in the list but no row is selected, which outcome() tells as "entry -1".
    if (situation == QLatin1String("nothing selected")) {
        return;
    }
    // The row is selected and nothing is started, so outcome() is the bare "Stopped, entry 0",
    // without a label or a shown player. This tells it from "ended" and "closed", where a playback
    // came before.
    if (situation == QLatin1String("stopped")) {
        program.form1.List1->setCurrentRow(0);
    } else if (situation == QLatin1String("loading")) {
        // Returns without waiting, on purpose: the call under test may meet the file while it
        // loads or when it already plays, and its result must be the same.
        program.play(0);
    } else if (situation == QLatin1String("closed")) {
        program.play(0);
        waitRunning();
        // Closing the player window stops the playback. Waiting for "Stopped" on the bus makes
        // sure that a Play sent next is a start from rest and not a call that meets a playback
        // still ending.
        program.form1.player().close();
        QVERIFY(program.waitForStatus(QStringLiteral("Stopped")));
    } else if (situation == QLatin1String("ended")) {
        // A long file brought to its end: a start after it then plays long enough to be seen,
        // however slowly the state is read.
        program.play(0);
        waitRunning();
        // Half a second before the end, so 9.5 s in the ten-second clip: the file then runs to its
        // end by itself, and the label and the bus status follow.
        program.component().seek(program.component().state().duration() - 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(program.label(), ended, 10000);
        QVERIFY(program.waitForStatus(QStringLiteral("Stopped")));
    } else if (situation == QLatin1String("playing")) {
        program.play(0);
        waitRunning();
    } else if (situation == QLatin1String("playing the second")) {
        program.play(1);
        waitRunning();
    } else if (situation == QLatin1String("paused")) {
        program.play(0);
        waitRunning();
        pause();
    } else if (situation == QLatin1String("paused in a run")) {
        // Started with the run button and not by a double-click. On the screen it looks like
        // "paused", but at the end of the file a run goes on to entry 1 where a single playback
        // stops.
        program.form1.List1->setCurrentRow(0);
        QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
        waitRunning();
        pause();
    } else {
        // Catches a misspelt situation in a table, which would otherwise test a program in the
        // wrong state. The failure leaves enter() alone, and the caller's currentTestFailed()
        // check ends the row.
        QFAIL(qPrintable(QStringLiteral("no such situation: ") + situation));
    }
}

// The steps build on each other: the names are checked first, then a second process hands over,
// then the window is raised in two ways. Quit comes last because it closes the window the other
// steps look at.
void DesktopTest::rootInterface() {
    Program program({media("video-sound.mp4")});
    QCOMPARE(program.desktop->mpris().serviceName(), service);
    // playerctl lists one player a line, without the common MPRIS prefix of the bus name.
    // Splitting the output first makes this a comparison of whole lines, so a longer name that
    // merely holds "varnopi" does not pass.
    QVERIFY(runTool(QStringLiteral("playerctl"), {QStringLiteral("-l")})
                .out.split(QLatin1Char('\n'))
                .contains(QStringLiteral("varnopi")));

    const ToolResult root = getAll(QStringLiteral("org.mpris.MediaPlayer2"));
    QCOMPARE(root.code, 0);
    // Pieces of the GVariant text gdbus prints, looked for one by one so that the order of the
    // properties does not matter. The last piece stops after the first MIME type, and the list may
    // go on from there.
    for (const char *expected :
         {"'Identity': <'Varnopi'>", "'DesktopEntry': <'io.github.varnopi.Varnopi'>",
          "'CanRaise': <true>", "'CanQuit': <true>", "'HasTrackList': <false>",
          "'SupportedUriSchemes': <['file']>", "'SupportedMimeTypes': <['video/mp4', "}) {
        QVERIFY2(root.out.contains(QLatin1String(expected)), qPrintable(root.out));
    }
    const ToolResult player = getAll(QStringLiteral("org.mpris.MediaPlayer2.Player"));
    for (const char *expected : {"'PlaybackStatus': <'Stopped'>", "'Rate': <1.0>",
                                 "'CanControl': <true>", "'CanGoNext': <false>"}) {
        QVERIFY2(player.out.contains(QLatin1String(expected)), qPrintable(player.out));
    }

    QVERIFY(program.holdsName);
    QCOMPARE(program.desktop->mpris().serviceName(), service);

    // A second program, the real one, hands over to this one: the playlist window comes up, and
    // the second ends without taking a name or touching the list.
    program.form1.hide();
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(VARNOPI_BINARY_DIR "/varnopi"), {});
    QVERIFY(second.waitForStarted());
    // Polled with QTRY and not with waitForFinished(), because this process has to answer the
    // second one's bus call: a blocking wait would hold up the event loop, and with it the
    // hand-over the second program is waiting for.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(program.form1.isVisible());
    // The second program was started without files, so the hand-over may bring up the window but
    // must leave the list and the empty label as they were.
    QCOMPARE(program.form1.List1->count(), 1);
    QCOMPARE(program.label(), QString());
    const QDBusConnectionInterface &bus = *QDBusConnection::sessionBus().interface();
    for (const QString &name : {ApplicationService::name, service}) {
        QCOMPARE(qint64{bus.servicePid(name).value()}, QCoreApplication::applicationPid());
    }
    // The filter also drops the connections' unique names, such as ":1.5". Comparing the sorted
    // rest as a whole shows that the second program left no further name of its own on the bus.
    QStringList names =
        bus.registeredServiceNames().value().filter(QStringLiteral("varnopi"), Qt::CaseInsensitive);
    names.sort();
    QCOMPARE(names, (QStringList{ApplicationService::name, service}));

    // Hidden again before each call, so that the window being visible afterwards can come from
    // that call alone.
    program.form1.hide();
    QCOMPARE(applicationCall(QStringLiteral("Activate"), {QStringLiteral("{}")}).code, 0);
    QTRY_VERIFY(program.form1.isVisible());
    program.form1.hide();
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Raise")).code, 0);
    QTRY_VERIFY(program.form1.isVisible());
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Quit")).code, 0);
    QTRY_VERIFY(!program.form1.isVisible()); // closed, as by the user
}

// One session of three entries in which each step starts from the state the last one left.
// Inserting a step that starts a file or moves the selection changes the counts and positions
// expected further down.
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
    // MPRIS gives lengths in microseconds: the ten-second clip is 10 x 1000000. It is retried
    // because the length may reach the bus after the file is reported running.
    QTRY_COMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}).out,
                 QStringLiteral("10000000"));
    // Entry 0 is the first of the list, so there is nothing before it. After the step to entry 1
    // the same property must turn true.
    QVERIFY(getAll(QStringLiteral("org.mpris.MediaPlayer2.Player"))
                .out.contains(QLatin1String("'CanGoPrevious': <false>")));

    // Next and previous are the keys "3" and "1": the selection and the label follow.
    QCOMPARE(playerctl({QStringLiteral("next")}).code, 0);
    QTRY_COMPARE(program.form1.selectedPosition(), 1);
    QCOMPARE(program.label(), entries[1] + playing);
    // The state alone proves little here, as it may still be "running" from the file before. The
    // count of starts does: 1 for the first play, 2 after next and 3 after previous.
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
    // The position is set while the file is paused, so it stands still and can be compared with a
    // fixed number both in the component and on the bus.
    QCOMPARE(playerctl({QStringLiteral("position"), QStringLiteral("6")}).code, 0);
    QTRY_VERIFY_WITH_TIMEOUT(program.component().state().position() >= 5.9, 5000);
    QVERIFY(playerctl({QStringLiteral("position")}).out.startsWith(QLatin1String("6.")));
    QCOMPARE(playerctl({QStringLiteral("play-pause")}).code, 0);
    QTRY_COMPARE(program.state(), MediaComponent::Running);

    // The level the bar shows, and what the engine plays at.
    QCOMPARE(playerctl({QStringLiteral("volume"), QStringLiteral("0.4")}).code, 0);
    // The bus counts the volume from 0 to 1, the engine and the bar in hundredths, so 0.4 must
    // arrive as 40. The -1 stands in for a property the engine does not give and cannot match, so
    // the check goes on trying.
    QTRY_COMPARE(program.component().engineDouble("volume").value_or(-1), 40.0);
    QTRY_COMPARE(program.component().findChild<QSlider *>(QStringLiteral("Volume"))->value(), 40);
    QTRY_COMPARE(playerctl({QStringLiteral("volume")}).out, QStringLiteral("0.400000"));
}

void DesktopTest::volumeBeforeThePlayerIsKept() {
    // Asked for before the player window exists: kept, told back on the bus, and played at.
    Form1 form1{varnopi::engineComponentFactory()};
    // Declared after the form it is built on, so it is destroyed first and does not outlive the
    // form.
    DesktopIntegration desktop(form1, std::chrono::milliseconds(200));
    form1.show();
    QCOMPARE(playerctl({QStringLiteral("volume"), QStringLiteral("0.3")}).code, 0);
    QTRY_COMPARE(playerctl({QStringLiteral("volume")}).out, QStringLiteral("0.300000"));
    // Without this the test would prove little: if the player already existed, the level could
    // have been read back from it instead of being kept for later.
    QVERIFY(!form1.hasPlayer());

    // Adds the entry, selects it and double-clicks it by calling the handlers directly. The
    // double-click makes the player, which then has to take over the level asked for earlier, 0.3
    // on the bus and 30 in the engine.
    form1.List1_OLEDragDrop(QStringList{media("video-sound.mp4")});
    form1.List1->setCurrentRow(0);
    form1.List1_DblClick();
    // The unchecked cast relies on the form having been made with engineComponentFactory(); with
    // another factory it would have to go.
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

// Both ways of starting must end alike: the window tells that the run is over, one and the same
// count is stored, and the bus says "Stopped".
void DesktopTest::stopDoesWhatStopDoes() {
    QFETCH(bool, run);
    Program program({media("video-quarters.mp4"), media("video-sound.mp4")});
    program.form1.List1->setCurrentRow(0);
    if (run) {
        QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
        // The run button changing to its stop text shows that a run is open, so this row does not
        // quietly test a single playback.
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
    // The list has a second entry on purpose. If Stop were taken for the natural end of the file,
    // the run would move on to entry 1, and this wait gives it the time to show.
    QTest::qWait(300);
    QCOMPARE(program.form1.selectedPosition(), 0); // nothing more played
    QCOMPARE(program.state(), MediaComponent::Stopped);
}

void DesktopTest::changesAreAnnounced() {
    Program program({media("video-quarters.mp4")});
    // Made before the playback starts, so it hears the first announcement. It keeps the values of
    // each property in order of arrival, and comparing the whole list also shows that nothing was
    // announced twice.
    const Watch watch;
    const auto announced = [&watch](const QString &property) { return watch.announced(property); };
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(announced(QStringLiteral("PlaybackStatus")),
                              QList<QVariant>{QStringLiteral("Playing")}, 10000);
    QTRY_VERIFY(!announced(QStringLiteral("Metadata")).isEmpty());
    QTRY_COMPARE(announced(QStringLiteral("CanSeek")), QList<QVariant>{true});

    program.component().pause();
    // value(1) gives an invalid QVariant while the list still has one element, so the check can be
    // repeated until the second announcement comes; indexing would assert instead.
    QTRY_COMPARE(announced(QStringLiteral("PlaybackStatus")).value(1),
                 QVariant(QStringLiteral("Paused")));
    // One press of the key takes the volume from 1.0 to 0.95, one twentieth of the full range.
    QTest::keyClick(&program.component(), Qt::Key_Down);
    QTRY_COMPARE(announced(QStringLiteral("Volume")), QList<QVariant>{0.95});
    // From 1.0 to 1.25. The history then grows by one with the Backspace below, which sets the
    // speed back to 1.0, so the second comparison expects both values.
    QTest::keyClick(&program.component(), Qt::Key_BracketRight);
    QTRY_COMPARE(announced(QStringLiteral("Rate")), QList<QVariant>{1.25});
    QTest::keyClick(&program.component(), Qt::Key_Backspace);
    QTRY_COMPARE(announced(QStringLiteral("Rate")), (QList<QVariant>{1.25, 1.0}));
    QTest::keyClick(&program.component(), Qt::Key_Right);
    QTRY_COMPARE(watch.watcher.seeks.size(), 1);
    // Seeked carries microseconds, so this is at least five seconds. The file was paused soon
    // after its start, and it takes the jump to get there.
    QVERIFY(watch.watcher.seeks[0] >= 5000000);
    QCOMPARE(announced(QStringLiteral("Position")), QList<QVariant>{}); // never announced
}

void DesktopTest::playerProperties_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("expected"); // parts of GetAll, as gdbus prints it

    // Values these situations leave alone. They are added to a row with nothing selected and to
    // one with a file open, so they are checked in both.
    const QStringList always{
        "'Rate': <1.0>",   "'MinimumRate': <0.5>",   "'MaximumRate': <2.0>", "'CanControl': <true>",
        "'Volume': <1.0>", "'LoopStatus': <'None'>", "'Shuffle': <false>"};
    // The closing brace directly after the NoTrack path makes this part match just when the track
    // id is the sole key, so metadata left over from a file would fail the row.
    QTest::newRow("nothing selected")
        << "nothing selected"
        << always + QStringList{"'PlaybackStatus': <'Stopped'>",
                                "'CanPlay': <false>",
                                "'CanPause': <false>",
                                "'CanSeek': <false>",
                                "'CanGoNext': <false>",
                                "'CanGoPrevious': <false>",
                                "'Position': <int64 0>",
                                "'Metadata': <{'mpris:trackid': <objectpath "
                                "'/org/mpris/MediaPlayer2/TrackList/NoTrack'>}>"};
    // Play would start the selected entry, so it can be paused too.
    QTest::newRow("stopped") << "stopped"
                             << QStringList{"'PlaybackStatus': <'Stopped'>", "'CanPlay': <true>",
                                            "'CanPause': <true>", "'CanSeek': <false>",
                                            "'CanGoNext': <false>"};
    // The first file the program plays is track 1. It is the first of two entries, so Next is
    // offered and Previous is not.
    QTest::newRow("paused") << "paused"
                            << always + QStringList{"'PlaybackStatus': <'Paused'>",
                                                    "'CanPlay': <true>",
                                                    "'CanPause': <true>",
                                                    "'CanSeek': <true>",
                                                    "'CanGoNext': <true>",
                                                    "'CanGoPrevious': <false>",
                                                    "'mpris:trackid': <objectpath "
                                                    "'/io/github/varnopi/Varnopi/Track/1'>",
                                                    "'mpris:length': <int64 10000000>",
                                                    "'xesam:title': <'video-quarters.mp4'>"};
    // Entry 1 is the last of the two, so the offers are the reverse of those for the first entry.
    QTest::newRow("playing the second")
        << "playing the second"
        << QStringList{"'PlaybackStatus': <'Playing'>", "'CanGoNext': <false>",
                       "'CanGoPrevious': <true>", "'xesam:title': <'video-quarters-5x4.mp4'>"};
    // The keys stay armed after an end, but Next from the desktop would start a playback.
    QTest::newRow("ended") << "ended"
                           << QStringList{"'PlaybackStatus': <'Stopped'>", "'CanGoNext': <false>",
                                          "'CanPlay': <true>", "'CanSeek': <false>",
                                          "'Position': <int64 0>"};
}

void DesktopTest::playerProperties() {
    QFETCH(QString, situation);
    QFETCH(QStringList, expected);
    Program program({media(longClip), media(longClip2)});
    enter(program, situation);
    // A failed check in enter() returns from enter() and not from here. Without this, the row
    // would go on and report further failures that come from the missing situation.
    if (QTest::currentTestFailed()) {
        return;
    }
    const ToolResult all = getAll(playerInterface);
    QCOMPARE(all.code, 0);
    for (const QString &part : std::as_const(expected)) {
        QVERIFY2(all.out.contains(part), qPrintable(part + QStringLiteral(" in ") + all.out));
    }
}

// The table calls each method from the states where its effect differs. Each row runs in a fresh
// program with the two ten-second clips, so entry 0 has a follower and time enough is left to
// pause and seek.
void DesktopTest::playerMethods_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("call");     // method and arguments, or "Set" property value
    QTest::addColumn<bool>("fails");       // the call answers with an error
    QTest::addColumn<QString>("expected"); // Program::outcome() after it
    // Where the file then stands, s: "same" as before, "+6" six seconds on, "" not checked.
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("seeked"); // Seeked was sent, telling the position reached

    // The forms outcome() takes: the status and the selected row, then, once something was played,
    // how the label ends and that the player window is shown. This bare one therefore also tells
    // that a call with no effect opened no player and wrote no label.
    const QString stoppedAt0 = QStringLiteral("Stopped, entry 0");
    const QString playing0 = QStringLiteral("Playing, entry 0, を再生中, shown");
    const QString paused0 = QStringLiteral("Paused, entry 0, を再生中, shown");
    const QString ended0 = QStringLiteral("Stopped, entry 0, 再生終了, shown");
    // The defaults are not all the same kind: an empty position is left unchecked, but a false
    // "seeked" is checked, as the row then fails if a Seeked signal comes.
    const auto row = [](const char *name, const char *situation, const char *call,
                        const QString &expected, const QString &position = {}, bool seeked = false,
                        bool fails = false) {
        QTest::newRow(name) << situation << call << fails << expected << position << seeked;
    };

    // Play with nothing playing is a double-click on the selected entry: seen and named.
    row("Play, nothing selected", "nothing selected", "Play", "Stopped, entry -1");
    // The one row that expects an error as the answer. Play in the same situation is accepted and
    // does nothing.
    row("PlayPause, nothing selected", "nothing selected", "PlayPause", "Stopped, entry -1", {},
        false, true);
    row("Play, stopped", "stopped", "Play", playing0);
    row("PlayPause, stopped", "stopped", "PlayPause", playing0);
    row("Play after the close box", "closed", "Play", playing0);
    row("Play after the end", "ended", "Play", playing0);
    row("Play, playing", "playing", "Play", playing0);
    row("Play, paused", "paused", "Play", playing0);
    row("PlayPause, playing", "playing", "PlayPause", paused0);
    row("PlayPause, paused", "paused", "PlayPause", playing0);
    row("Pause, playing", "playing", "Pause", paused0);
    row("Pause, stopped", "stopped", "Pause", stoppedAt0);
    row("Stop, playing", "playing", "Stop", ended0);
    // With nothing playing, Stop must not write the label of an ended playback: the outcome stays
    // the bare one of a selected entry.
    row("Stop, stopped", "stopped", "Stop", stoppedAt0);
    // Whether the file still loads or already plays when the call comes: the playback ends.
    row("Stop, just asked to play", "loading", "Stop", ended0);
    // Next and Previous are the keys "3" and "1"; stopped stays stopped.
    row("Next, playing", "playing", "Next", "Playing, entry 1, を再生中, shown");
    row("Previous, playing the second", "playing the second", "Previous", playing0);
    // The pause is carried over: the next file opens at 0 and stays paused. Getting to 0 by a
    // change of track is not a seek, so no signal is expected.
    row("Next, paused", "paused", "Next", "Paused, entry 1, を再生中, shown", "0");
    row("Next, stopped", "stopped", "Next", stoppedAt0);
    row("Next after the end", "ended", "Next", "Stopped, entry 0, 再生終了, shown");
    // An open of one file: it joins the list and plays, as a double-click on it.
    row("OpenUri", "stopped", "OpenUri", "Playing, entry 2, を再生中, shown");
    // The list starts with the rows 0 and 1 and the opened file is put at its end, so it plays as
    // row 2, whatever was going on before.
    row("OpenUri, playing", "playing", "OpenUri", "Playing, entry 2, を再生中, shown");
    // Seeked tells the position reached.
    row("Seek forward", "paused", "Seek 6000000", paused0, "+6", true);
    // Twenty seconds back from a place near the start would be negative. The seek is held at 0,
    // and Seeked is still sent to tell that place.
    row("Seek back before the start", "paused", "Seek -20000000", paused0, "0", true);
    row("Seek, stopped", "stopped", "Seek 1000000", stoppedAt0);
    // Past the end: the end of the file, which ends a single playback and moves a run on.
    row("Seek past the end", "paused", "Seek 20000000", ended0);
    // The 20 s go beyond the ten-second clip. In a run this ends entry 0 and starts entry 1, which
    // plays although the run was paused. As with a single playback, no Seeked is expected, because
    // the file was left and not moved in.
    row("Seek past the end in a run", "paused in a run", "Seek 20000000",
        "Playing, entry 1, を再生中, shown");
    row("SetPosition", "paused", "SetPosition current 3000000", paused0, "3", true);
    // Unlike Seek, SetPosition does not hold a place outside the file at its nearest end: the call
    // is ignored, the position stays and no signal is sent. The same goes for a negative place and
    // for a track that is not the current one.
    row("SetPosition past the end", "paused", "SetPosition current 20000000", paused0, "same");
    row("SetPosition before the start", "paused", "SetPosition current -1000000", paused0, "same");
    row("SetPosition, stale track", "paused", "SetPosition stale 3000000", paused0, "same");
    row("SetPosition, stopped", "stopped", "SetPosition current 3000000", stoppedAt0);
    // Writable properties: a rate of 0 pauses, any other is the speed, kept within 0.5..2; the
    // volume is kept in 0..1.
    row("Rate 0", "playing", "Set Rate 0.0", paused0);
    row("Rate 2", "playing", "Set Rate 2.0", playing0);
    row("Rate 1.5", "playing", "Set Rate 1.5", playing0);
    row("Rate 4", "playing", "Set Rate 4.0", playing0);
    // The rate is raised to 0.5 and the file stays paused: setting a speed does not resume. The
    // other direction is the row with rate 0, which pauses a file that plays.
    row("Rate 0.25", "paused", "Set Rate 0.25", paused0);
    row("Volume below 0", "playing", "Set Volume -0.5", playing0);
}

// Runs one row: reach the situation, note the position, turn the row's text into a gdbus call,
// then check the answer, the outcome, the position, the signal and, for a written property, what
// engine and bus tell.
void DesktopTest::playerMethods() {
    QFETCH(QString, situation);
    QFETCH(QString, call);
    QFETCH(bool, fails);
    QFETCH(QString, expected);
    QFETCH(QString, position);
    QFETCH(bool, seeked);

    Program program({media(longClip), media(longClip2)});
    enter(program, situation);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Only what the call does: the way to a situation may seek (to the end of a file).
    const Watch watch;

    // Taken after the situation is reached and before the call is sent, as the base for the
    // positions "same" and "+6".
    const double before = program.busPosition();
    // "SetPosition current 3000000" becomes the method SetPosition with the arguments "current"
    // and "3000000"; "Set Rate 2.0" becomes Set with "Rate" and "2.0".
    const QStringList words = call.split(QLatin1Char(' '));
    const QString method = words.first();
    QStringList args = words.mid(1);
    ToolResult result;
    if (method == QLatin1String("Set")) {
        // Set takes a variant, which gdbus reads as a value in angle brackets: "Set Rate 2.0" is
        // sent as the interface, the name Rate and <2.0>.
        result = gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                           {playerInterface, args[0], QStringLiteral("<%1>").arg(args[1])});
    } else {
        if (method == QLatin1String("SetPosition")) {
            // The track number is known when the program runs and not when the table is made, so
            // the table holds a word for it. A program here plays far fewer than 999 files, so
            // that number is a track that is not the current one.
            const int track =
                args[0] == QLatin1String("current") ? program.desktop->link().trackNumber() : 999;
            args[0] = QStringLiteral("'/io/github/varnopi/Varnopi/Track/%1'").arg(track);
        } else if (method == QLatin1String("OpenUri")) {
            args = QStringList{QStringLiteral("'%1'").arg(
                QString::fromUtf8(QUrl::fromLocalFile(media("video-sound.mp4")).toEncoded()))};
        }
        result = gdbusCall(playerInterface + QLatin1Char('.') + method, args);
    }
    // gdbus ends with a nonzero code when the call is answered with an error.
    QCOMPARE(result.code != 0, fails);

    // What does nothing must go on doing nothing a while.
    QTest::qWait(300);
    QTRY_COMPARE_WITH_TIMEOUT(program.outcome(), expected, 10000);
    QTest::qWait(300);
    // Checked a second time because an expected outcome can also be passed through: a Stop that
    // was followed by the next entry's start would satisfy the first check and fail this one.
    QCOMPARE(program.outcome(), expected);
    if (!position.isEmpty()) {
        const double expectedAt = position == QLatin1String("same") ? before
                                  : position.startsWith(u'+')       ? before + position.toDouble()
                                                                    : position.toDouble();
        QTRY_VERIFY2(
            std::abs(program.busPosition() - expectedAt) < 0.1,
            qPrintable(QStringLiteral("%1, not %2").arg(program.busPosition()).arg(expectedAt)));
    }
    // The signal must tell where the file came to rest, not what was asked for, so its
    // microseconds are turned into seconds and compared with the component's own position.
    if (seeked) {
        QTRY_COMPARE(watch.watcher.seeks.size(), 1);
        const double told = static_cast<double>(watch.watcher.seeks.last()) / 1e6;
        QTRY_VERIFY2(
            std::abs(told - program.component().state().position()) < 0.01,
            qPrintable(
                QStringLiteral("%1, at %2").arg(told).arg(program.component().state().position())));
    } else {
        // Starting, pausing, stopping and changing tracks move the position too, but none of them
        // may be announced as a seek.
        QCOMPARE(watch.watcher.seeks.size(), 0);
    }
    if (method == QLatin1String("Set")) {
        // The speed the engine plays at, and the rate told back.
        const double rate = args[0] == QLatin1String("Rate") && args[1].toDouble() != 0.0
                                ? std::clamp(args[1].toDouble(), 0.5, 2.0)
                                : 1.0;
        // A rate of 4.0 must reach the engine as 2.0 and 0.25 as 0.5, while 1.5 passes unchanged.
        // Rate 0 pauses and leaves the speed at 1.0, and so does writing the volume.
        QTRY_COMPARE(program.component().engineDouble("speed").value_or(-1), rate);
        // gdbus prints the answer as a tuple of one variant, such as (<2.0>,), so the number is
        // written with one decimal to match.
        QTRY_COMPARE(playerProperty(QStringLiteral("Rate")),
                     QStringLiteral("(<%1>,)").arg(rate, 0, 'f', 1));
        if (args[0] == QLatin1String("Volume")) {
            // The table has one volume row, and its -0.5 is held at 0.0, hence the fixed text.
            QTRY_COMPARE(playerProperty(QStringLiteral("Volume")), QStringLiteral("(<0.0>,)"));
        }
    }
}

void DesktopTest::fileOfUnknownLength() {
    // A raw stream has no known length: nothing seeks in it, neither the desktop nor the keys,
    // rather than jump to its start.
    QTemporaryDir dir;
    // Made on the spot as a bare H.264 stream: without a container there is no place where its
    // length is written. It is still eight seconds long, enough for the checks to be done while it
    // plays.
    const QString raw = dir.filePath(QStringLiteral("raw.h264"));
    QVERIFY(
        testsupport::makeClip(raw, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=8",
                                    "-c:v", "libx264", "-preset", "ultrafast", "-f", "h264"}));
    Program program({raw});
    const Watch watch;
    program.play(0);
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), MediaComponent::Running, 10000);
    // Playback has to be well past the start first. At 0 a wrong jump to the start could not be
    // told from no jump.
    QTRY_VERIFY_WITH_TIMEOUT(program.component().state().position() > 1.0, 5000);
    QVERIFY(getAll(playerInterface).out.contains(QLatin1String("'CanSeek': <false>")));

    // The calls are answered as successful although they do nothing, so the code says just that
    // they arrived; the position and the missing Seeked show that they had no effect.
    QCOMPARE(gdbusCall(playerInterface + QStringLiteral(".Seek"), {QStringLiteral("2000000")}).code,
             0);
    // The right track and a place that would be valid in a file of known length, so the unknown
    // length is what makes the call do nothing.
    const int track = program.desktop->link().trackNumber();
    QCOMPARE(gdbusCall(playerInterface + QStringLiteral(".SetPosition"),
                       {QStringLiteral("'/io/github/varnopi/Varnopi/Track/%1'").arg(track),
                        QStringLiteral("0")})
                 .code,
             0);
    QTest::keyClick(&program.component(), Qt::Key_Left);
    const double before = program.component().state().position();
    QTest::keyClick(&program.component(), Qt::Key_Right);
    // A seek takes effect a little later, so the position is read after a wait. The file goes on
    // playing meanwhile, and a position below the earlier one could come just from a jump back.
    QTest::qWait(500);
    QVERIFY2(
        program.component().state().position() >= before,
        qPrintable(
            QStringLiteral("%1 -> %2").arg(before).arg(program.component().state().position())));
    QCOMPARE(watch.watcher.seeks.size(), 0);
    QCOMPARE(program.state(), MediaComponent::Running);
}

void DesktopTest::runStaysPlayingBetweenEntries() {
    // Two films and a song in a run: one Playing until the run ends, a new track at each entry,
    // and the screen held once for both films.
    Program program(
        {media("video-sound.mp4"), media("video-silent.mp4"), media("audio-48000.ogg")});
    const Watch watch;
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    // The label of the end appears when the third entry is over, so by then the announcements of
    // the whole run have been made or are on their way.
    QTRY_COMPARE_WITH_TIMEOUT(program.label(), ended, 20000);
    const auto statuses = [&watch] {
        QStringList told;
        for (const QVariant &status : watch.announced(QStringLiteral("PlaybackStatus"))) {
            told.append(status.toString());
        }
        return told.join(u' ');
    };
    // The whole history in one string: a "Stopped" or "Paused" between two entries, or a second
    // "Playing", would make it longer.
    QTRY_COMPARE(statuses(), QStringLiteral("Playing Stopped"));
    QStringList tracks;
    for (const QVariant &metadata : watch.announced(QStringLiteral("Metadata"))) {
        // A map inside a variant arrives from the bus in its packed form, and qdbus_cast unpacks
        // it before a key can be looked up.
        const QString track = qdbus_cast<QVariantMap>(metadata)
                                  .value(QStringLiteral("mpris:trackid"))
                                  .value<QDBusObjectPath>()
                                  .path();
        // Metadata may be announced more than once for a track, for example when the length
        // becomes known, so repeats in a row are folded. A return to an earlier track would still
        // show.
        if (tracks.isEmpty() || tracks.last() != track) {
            tracks.append(track);
        }
    }
    const QString prefix = QStringLiteral("/io/github/varnopi/Varnopi/Track/");
    QCOMPARE(tracks, (QStringList{prefix + u'1', prefix + u'2', prefix + u'3'}));
    // These are the calls since the test began. Letting go and taking hold again between the two
    // films would add an UnInhibit and an Inhibit.
    QVERIFY2(m_screenSaver.calls ==
                 (QStringList{QStringLiteral("Inhibit:Varnopi"), QStringLiteral("UnInhibit")}),
             qPrintable(m_screenSaver.calls.join(u' ')));
}

void DesktopTest::repeatAndShuffleOverTheBus() {
    // Written by a client, by the list's menu, read back and announced; then a run repeated
    // from the bus plays its two entries over again until Stop.
    Program program({media("video-sound.mp4"), media("video-silent.mp4")});
    const Watch watch;
    // The value is given as gdbus writes a variant, with quotes for text and without them for a
    // truth value: <'Track'> and <true>. The result is the exit code, which is 0 too for a value
    // the player ignores.
    const auto set = [](const QString &property, const QString &value) {
        return gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                         {playerInterface, property, value})
            .code;
    };
    PlaylistMenu &menu = program.form1.listMenu();

    QCOMPARE(set(QStringLiteral("LoopStatus"), QStringLiteral("<'Track'>")), 0);
    QCOMPARE(program.form1.repeatMode(), RepeatMode::Track);
    // The bus and the menu must show one and the same mode, so each direction is tried: written on
    // the bus and seen in the menu here, chosen in the menu and read on the bus below.
    QVERIFY(menu.repeatAction(RepeatMode::Track).isChecked());
    QCOMPARE(set(QStringLiteral("LoopStatus"), QStringLiteral("<'Sometimes'>")), 0); // ignored
    // Read back after the unknown word was written: the mode is still the one set before it.
    QCOMPARE(playerctl({QStringLiteral("loop")}).out, QStringLiteral("Track"));
    menu.repeatAction(RepeatMode::None).trigger();
    QCOMPARE(playerProperty(QStringLiteral("LoopStatus")), QStringLiteral("(<'None'>,)"));
    QCOMPARE(set(QStringLiteral("Shuffle"), QStringLiteral("<true>")), 0);
    QVERIFY(menu.shuffleAction().isChecked());
    menu.shuffleAction().trigger();
    QCOMPARE(playerctl({QStringLiteral("shuffle")}).out, QStringLiteral("Off"));
    // Two announcements for three writes over bus and menu: the ignored word must not be
    // announced. This is compared before the mode is set once more below, which would add a third
    // value.
    QTRY_COMPARE(watch.announced(QStringLiteral("LoopStatus")),
                 (QList<QVariant>{QStringLiteral("Track"), QStringLiteral("None")}));
    QTRY_COMPARE(watch.announced(QStringLiteral("Shuffle")), (QList<QVariant>{true, false}));

    QCOMPARE(playerctl({QStringLiteral("loop"), QStringLiteral("Playlist")}).code, 0);
    QCOMPARE(program.form1.repeatMode(), RepeatMode::Playlist);
    QStringList started;
    // Connected before the run starts, so the first entry is counted. A change from paused to
    // running is a resume and not a new start. The label is noted at the moment of the report,
    // while it names the entry that starts.
    QObject::connect(&program.component(), &MediaComponent::StateChange, &program.form1,
                     [&](std::int32_t oldState, std::int32_t newState) {
                         if (newState == MediaComponent::Running &&
                             oldState != MediaComponent::Paused) {
                             started.append(program.label());
                         }
                     });
    // The run starts at the last entry, so its very next step has to go round to the first. Starts
    // of second, first, second show the way round and the normal step after it.
    program.form1.List1->setCurrentRow(1);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    // The second entry, then the first and the second again, and on.
    QTRY_VERIFY_WITH_TIMEOUT(started.size() >= 3, 20000);
    QVERIFY(program.form1.runOpen());
    const QString second = media("video-silent.mp4") + playing;
    // Just the first three are compared, since a fourth may have started by the time the check is
    // reached.
    QCOMPARE(started.mid(0, 3), (QStringList{second, media("video-sound.mp4") + playing, second}));
    QCOMPARE(playerctl({QStringLiteral("stop")}).code, 0);
    QTRY_VERIFY(testsupport::runClosed(program.form1));
    QCOMPARE(program.label(), ended);
}

// Written out in place of the test framework's own main macro, because the application has to be
// prepared as the program does it before a test makes a window. The test object comes after the
// application for the same reason.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

namespace {
// A name of Shift_JIS bytes, as a file from an old archive carries it.
const QByteArray oldName = "\x83\x65\x83\x58\x83\x67.mp4";
} // namespace

void DesktopTest::openFromTheDesktop_data() {
    QTest::addColumn<QStringList>("addresses"); // "@" stands for the test's folder, as a URL
    QTest::addColumn<QByteArrayList>("added");  // the entries that join the list, "@" likewise
    QTest::addColumn<QString>("said"); // Label1 at the end; empty: the first added, playing

    // The folder also holds a notes.txt, which must not join; the other two are expected in the
    // order of their names.
    const QByteArrayList folder{"@/dir/1 first.mp4", "@/dir/2 second.ogg"};
    // The local files each of the test's playlists names, in its order (the rest: an address
    // and a missing file).
    const QByteArrayList named{"@/" + oldName, "@/b.mp4", "@/dir/2 second.ogg"};
    const QString namedRest =
        QStringLiteral("リモートのアドレス 1 件、見つからないファイル 1 件を追加できませんでした");
    // The names are given against the alphabet, so sorting them would be noticed.
    QTest::newRow("files, in the order given")
        << QStringList{"@/b.mp4", "@/a.ogg"} << QByteArrayList{"@/b.mp4", "@/a.ogg"} << QString();
    QTest::newRow("a folder: its media files, the first found plays")
        << QStringList{"@/dir"} << folder << QString();
    // The escapes stand for bytes and not for characters: %83e%83X%83g is 83 65 83 58 83 67, the
    // very bytes of oldName. Decoding the address to text on the way would lose the file.
    QTest::newRow("a name of Shift_JIS bytes")
        << QStringList{"@/%83e%83X%83g.mp4"} << QByteArrayList{"@/" + oldName} << QString();
    // Seven addresses, seven refused: a remote one, two relative ones, one without a path, one of
    // a missing file, an empty one and one that cannot be read. Each is counted, so the message
    // says 7.
    QTest::newRow("no local files") << QStringList{"http://127.0.0.1:@port/b.mp4",
                                                   "b.mp4",
                                                   "file:b.mp4",
                                                   "file://",
                                                   "@/missing.mp4",
                                                   "",
                                                   "%%%"}
                                    << QByteArrayList{} << Form1::notTaken.arg(7);
    // The remote address and the missing file make the 2 of the message. The folder counts as
    // taken and brings its two files after b.mp4.
    QTest::newRow("files among other addresses")
        << QStringList{"http://127.0.0.1:@port/b.mp4", "@/b.mp4", "@/missing.mp4", "@/dir"}
        << QByteArrayList{"@/b.mp4"} + folder << Form1::notTaken.arg(2);
    // A playlist stands for the local files it names, as a drop of it does, and the first of
    // them plays.
    QTest::newRow("an .m3u: the files it names") << QStringList{"@/list.m3u"} << named << namedRest;
    // Two counts that are kept apart: the remote address and the missing file given beside the
    // playlist make the 2 of the first sentence, and what the playlist itself could not bring
    // makes the second.
    QTest::newRow("a .pls of a name of bytes, among other addresses")
        << QStringList{"http://127.0.0.1:@port/b.mp4", "@/%83e%83X%83g.pls", "@/missing.mp4"}
        << named << Form1::notTaken.arg(2) + QStringLiteral("。") + namedRest;
    // Nothing is added, so the list and the selection stay as they were and the message is all the
    // user sees.
    QTest::newRow("a playlist that names nothing here")
        << QStringList{"@/away.m3u8"} << QByteArrayList{}
        << QStringLiteral("リモートのアドレス 1 件を追加できませんでした");
}

// Open, as a file manager and the default player's choice send it: the files join the list as a
// drop of them would, and the first of them plays as a double-click on it would. Addresses of
// other kinds are never followed.
void DesktopTest::openFromTheDesktop() {
    QFETCH(QStringList, addresses);
    QFETCH(QByteArrayList, added);
    QFETCH(QString, said);

    QTemporaryDir temp;
    const QByteArray root = QFile::encodeName(temp.path());
    QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("dir"))));
    // notes.txt is a copy of a real film, so it could be played; that it stays out of the folder's
    // files must come from its name.
    for (const auto &[from, to] : std::initializer_list<std::pair<const char *, QByteArray>>{
             {longClip, "/b.mp4"},
             {"audio-48000.ogg", "/a.ogg"},
             {longClip, "/dir/1 first.mp4"},
             {"audio-48000.ogg", "/dir/2 second.ogg"},
             {"video-sound.mp4", "/dir/notes.txt"},
             {longClip, "/" + oldName}}) {
        // By the name's bytes: a name that is not UTF-8 has no text form to give the toolkit.
        std::filesystem::copy_file(QFile::encodeName(media(from)).toStdString(),
                                   (root + to).toStdString());
    }
    QTcpServer listener; // counts whoever tries to fetch an address
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    int connections = 0;
    // A connection is counted and dropped at once. The port is one the system picked, so it has to
    // be put into the addresses while the test runs.
    connect(&listener, &QTcpServer::newConnection, this, [&] {
        ++connections;
        listener.nextPendingConnection()->abort();
    });
    // Playlists, the .pls by a name of Shift_JIS bytes, naming a file of such bytes (an .m3u's
    // and a .pls's names are their bytes), a file beside them, a film on a listener of the
    // test's own, a file that is not there and one by its address.
    const QByteArray remote =
        "http://127.0.0.1:" + QByteArray::number(listener.serverPort()) + "/b.mp4";
    const QByteArray byAddress =
        MediaPath::fromNative(root + "/dir/2 second.ogg").fileUrl().toUtf8();
    // The first two lists name the same five things in two formats: a file of old bytes, one
    // beside the list, a remote one, a missing one and one by its address. Three join, and one
    // remote and one missing are reported.
    for (const auto &[name, content] : std::initializer_list<std::pair<const char *, QByteArray>>{
             {"/list.m3u",
              "#EXTM3U\n" + oldName + "\nb.mp4\n" + remote + "\nmissing.mp4\n" + byAddress + "\n"},
             {"/\x83\x65\x83\x58\x83\x67.pls",
              "[playlist]\nFile1=" + oldName + "\nFile2=b.mp4\nFile3=" + remote +
                  "\nFile4=missing.mp4\nFile5=" + byAddress + "\nNumberOfEntries=5\n"},
             {"/away.m3u8", remote + "\n"}}) {
        std::ofstream file((root + name).toStdString(), std::ios::binary); // by its bytes
        // Flushed within the check, so that a failed write shows here and the program does not
        // read a half-written list.
        QVERIFY(file.write(content.constData(), content.size()).flush());
    }

    Program program({media(longClip)});
    QVERIFY(program.holdsName);
    QStringList args;
    for (QString address : std::as_const(addresses)) {
        // The port goes first: the other replacement takes each "@", and would turn "@port" into
        // the folder followed by "port".
        address.replace(QLatin1String("@port"), QString::number(listener.serverPort()));
        address.replace(QLatin1Char('@'), MediaPath::fromNative(root).fileUrl());
        args.append(QStringLiteral("'%1'").arg(address));
    }
    // Open takes an array of addresses and a map of options, here written as ['...','...'] and an
    // empty {}.
    QCOMPARE(applicationCall(QStringLiteral("Open"),
                             {QStringLiteral("[%1]").arg(args.join(u',')), QStringLiteral("{}")})
                 .code,
             0);

    // The program starts with one entry, so the added ones begin at row 1. The expected paths are
    // put together as bytes, as one of the names has no valid text form.
    QByteArrayList expected{QFile::encodeName(media(longClip))};
    for (QByteArray name : std::as_const(added)) {
        expected.append(name.replace('@', root));
    }
    const auto entries = [&program] {
        QByteArrayList paths;
        for (int row = 0; row < program.form1.List1->count(); ++row) {
            paths.append(program.form1.List1->pathOf(row).native());
        }
        return paths;
    };
    // Retried because the files may still be joining the list when the call has been answered.
    QTRY_COMPARE(entries(), expected);
    if (added.isEmpty()) {
        QTRY_COMPARE(program.label(), said);
        // Gives a playback that should not start the time to show before its absence is checked.
        QTest::qWait(300);
        QVERIFY(!program.form1.hasPlayer() || !program.form1.player().isVisible());
        QCOMPARE(program.form1.selectedPosition(), -1);
    } else {
        // The first added plays; a message of what was left out is said over its name.
        const QString name = program.form1.List1->item(1)->text();
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), MediaComponent::Running, 10000);
        QCOMPARE(program.form1.selectedPosition(), 1);
        // The component must have been given the same bytes the file has on disk, not a name
        // changed by a conversion to text.
        QCOMPARE(program.component().fileName().native(), expected[1]);
        QTRY_COMPARE(program.label(), said.isEmpty() ? name + playing : said);
        QVERIFY(program.form1.player().isVisible());
    }
    QCOMPARE(program.form1.List1->count(), int(expected.size())); // nothing came late
    // Checked last, after the list and the label have settled: neither the addresses given nor
    // those inside the playlists were fetched.
    QCOMPARE(connections, 0);
}

// An open of more addresses than the list holds: what fits joins, the windows answering all the
// while, and the limit's message counts the rest.
void DesktopTest::openOfTensOfThousands() {
    Program program({media(longClip)});
    QVERIFY(program.holdsName);
    const QString address = MediaPath(media("video-sound.mp4")).fileUrl();
    // Sent from this process and not by gdbus, because 40000 addresses are too long for one
    // command-line argument.
    QDBusMessage open = QDBusMessage::createMethodCall(
        ApplicationService::name, ApplicationService::objectPath,
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
    open << QStringList(40000, address) << QVariantMap();
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("opener"));
    // Not a blocking call: this process is also the one that has to answer, and it does so while
    // QTRY runs the event loop.
    const QDBusPendingCall call = client.asyncCall(open);
    QTRY_VERIFY_WITH_TIMEOUT(call.isFinished(), 20000);
    QVERIFY2(!call.isError(), qPrintable(call.error().message()));
    QTRY_COMPARE_WITH_TIMEOUT(program.form1.List1->count(), int{Form1::maxEntries}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), MediaComponent::Running, 10000);
    QCOMPARE(program.form1.selectedPosition(), 1);
    // One entry was there, so with a limit of 32767 another 32766 fit, and 40000 - 32766 = 7234
    // addresses are reported as left out.
    QTRY_COMPARE(program.label(),
                 QStringLiteral("上限の 32767 件を超えるため %1 件を追加できませんでした")
                     .arg(40000 - (Form1::maxEntries - 1)));
    // A named connection stays in the toolkit's list until it is closed by name, so it is given
    // back here.
    QDBusConnection::disconnectFromBus(QStringLiteral("opener"));
}

void DesktopTest::applicationHasNoActions() {
    Program program({media(longClip)});
    QVERIFY(program.holdsName);
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("asker"));
    QDBusMessage ask = QDBusMessage::createMethodCall(
        ApplicationService::name, ApplicationService::objectPath,
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    // The arguments are the action's name, its parameters and the options. "quit" is a likely name
    // for an action, so the checks below also show that it did not close the window.
    ask << QStringLiteral("quit") << QVariantList() << QVariantMap();
    const QDBusPendingCall call = client.asyncCall(ask);
    QTRY_VERIFY(call.isFinished());
    // The caller gets an error it can tell by name and not a silent success, so it knows that
    // nothing was done.
    QCOMPARE(call.error().name(), QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
    QDBusConnection::disconnectFromBus(QStringLiteral("asker"));
    QVERIFY(program.form1.isVisible()); // nothing else happened
    QCOMPARE(program.form1.List1->count(), 1);
}

#include "tst_desktop.moc"
