// Stopping, closing or interrupting playback at any moment, through the real windows and the
// real engine: whatever the user does, the windows end up telling the truth ("再生終了",
// "リストクリア" enabled, "連続再生") once nothing plays, and nothing plays unseen.
#include "app/Varnopi.h"
#include "component/MediaComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/BarButtons.h"
#include "support/DropSimulation.h"
#include "support/RunState.h"
#include "support/TestMedia.h"
#include "support/WindowPlacement.h"
#include "support/XcbReply.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using testsupport::media;
using testsupport::playPauseButton;
using testsupport::stopButton;

// Compared with the windows' own text character for character: `ended` and `pleaseSelect` against
// Label1, `runCaption` and `stopCaption` against Command1. A change of wording in the windows has
// to be made here too.
const QString ended = QStringLiteral("再生終了");
const QString runCaption = QStringLiteral("連続再生");
const QString stopCaption = QStringLiteral("停止");
const QString pleaseSelect = QStringLiteral("選択してください");

// Ten seconds long: time enough to pause, close or leave full screen while it plays.
const char *const longClip = "video-quarters.mp4";

// One running program per data row, with a record of what the media component reported. Tests act
// through the mouse and key helpers, wait with the QTRY macros until a report or a window state
// arrives, and then read `states`, `started` and `seenAtStart`. The three lists only grow, so a
// count of 2 in `started` means a second playback even if that one has ended again. The connected
// lambda holds the address of this object, which must therefore stay where it was built.
struct Program {
    Form1 form1{varnopi::engineComponentFactory()};
    QStringList started;        // Label1 at each report of running but a resumption
    QList<std::int32_t> states; // every reported new state
    QList<bool> seenAtStart;    // the player window shown at that report

    explicit Program(const QStringList &entries) {
        form1.show();
        drop(entries);
        form1.player(); // made now so that every report is seen
        // Label and visibility are read inside the handler, at the moment of the report. A test
        // that looks at `started.last()` or `seenAtStart.last()` therefore checks what the user
        // saw as the playback began, not what the windows show later.
        QObject::connect(&component(), &MediaComponent::StateChange, &form1,
                         [this](std::int32_t oldState, std::int32_t newState) {
                             states.append(newState);
                             // Running after Paused is the same playback going on. Running,
                             // Paused, Running puts three entries in `states` but one in
                             // `started`, so pausing does not disturb the counts the tests
                             // compare.
                             if (newState == MediaComponent::Running &&
                                 oldState != MediaComponent::Paused) {
                                 started.append(label());
                                 seenAtStart.append(form1.player().isVisible());
                             }
                         });
    }

    MediaComponent &component() { return form1.player().ActiveMovie1(); }
    Form2 &player() { return form1.player(); }
    QString label() const { return form1.Label1->text(); }
    // Judged by the last report alone. A paused file still counts as playing, and before the first
    // report the answer is false, so a file that is still loading for the first time looks the
    // same as nothing at all. staysClosed() waits for that reason.
    bool playing() const { return !states.isEmpty() && states.last() != MediaComponent::Stopped; }
    bool runClosed() const { return testsupport::runClosed(form1); }
    // Text for failure messages: the run as describeRun() puts it, then the last reported state,
    // with -1 when nothing has been reported yet.
    QString state() const {
        return QStringLiteral("%1, states %2")
            .arg(testsupport::describeRun(form1))
            .arg(states.size() > 0 ? states.last() : -1);
    }

    void drop(const QStringList &paths) { testsupport::dropFiles(form1.List1->viewport(), paths); }

    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void doubleClick(int row, Qt::MouseButton button = Qt::LeftButton) {
        PlaylistBox &list = *form1.List1;
        const QListWidgetItem *item = list.item(row);
        // The item's rectangle is in viewport coordinates, which is why the event goes to the
        // viewport and not to the list. A row that does not exist gives a null item, and the
        // double-click then lands in the middle of the viewport; nothingSelectedPlaysNothing()
        // relies on this after it has cleared the list.
        const QPoint at =
            item != nullptr ? list.visualItemRect(item).center() : list.viewport()->rect().center();
        QTest::mouseDClick(list.viewport(), button, {}, at);
    }
    // "連続再生" from `row`.
    void startRun(int row) {
        form1.List1->setCurrentRow(row);
        click(form1.Command1);
    }
    // Runs `action` from the event loop right after the first end of a playback is handled,
    // i.e. while the next entry of a run is loading.
    void afterFirstEnd(const std::function<void()> &action) {
        // Serves as the context of the connection, so deleting it also ends the connection and
        // later ends are not acted on. As a child of the form it is freed with the form if no
        // playback ever ends. Call this before starting the run, or the first end may be missed.
        auto *once = new QObject(&form1);
        QObject::connect(&component(), &MediaComponent::StateChange, once,
                         [once, action](std::int32_t, std::int32_t newState) {
                             if (newState == MediaComponent::Stopped) {
                                 // A zero timer fires when control is back in the event loop, so
                                 // the other handlers of this Stopped report have finished before
                                 // the action runs. Called directly, the action would cut into the
                                 // handling of the end itself.
                                 QTimer::singleShot(0, action);
                                 once->deleteLater();
                             }
                         });
    }

    // Nothing plays, nothing starts for a while, and the run is closed.
    bool staysClosed() {
        // The count is taken before the wait because a short unwanted playback could start and end
        // within the 1500 ms: playing() would be false again afterwards, but `started` would have
        // grown. The wait keeps the event loop running, so late reports from the engine still
        // arrive.
        const qsizetype starts = started.size();
        QTest::qWait(1500);
        return started.size() == starts && !playing() && runClosed();
    }
};

// The request a window manager's own key or menu makes: take the window out of full screen.
void askWindowManagerToLeaveFullScreen(QWidget &window) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11 != nullptr && x11->connection() != nullptr);
    xcb_connection_t *connection = x11->connection();
    const auto atom = [connection](const char *name) {
        // Asks the server for the atom and blocks until the answer comes. The 0 means that the
        // atom is created if it does not exist yet, and the length leaves out the terminating
        // null. No reply gives XCB_ATOM_NONE.
        const testsupport::XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    // Zeroed first, so the fields not set below are 0; data32[2] is the place for a second state
    // to change, and 0 there means none.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = 0; // remove
    message.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
    message.data.data32[3] = 1; // asked for by the user
    // The event is sent to the root window, where a window manager listens by way of the two
    // substructure masks below. Which window is meant is told by message.window, not by the
    // destination.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    // xcb keeps requests in a buffer. Without the flush the message could still be sitting there
    // while the test waits for the window to leave full screen.
    xcb_flush(connection);
}

} // namespace

// Each test has a `_data` twin that supplies its rows, and builds a new Program for each row, so
// list, label and recorded reports do not carry over from one row to the next.
class InterruptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stopWhileLoading_data();
    void stopWhileLoading();
    void stopAfterThePlayersPause_data();
    void stopAfterThePlayersPause();
    void closeBoxEndsPlayback_data();
    void closeBoxEndsPlayback();
    void startAfterAStop_data();
    void startAfterAStop();
    void leavingFullScreenEndsTheMode_data();
    void leavingFullScreenEndsTheMode();
    void nothingSelectedPlaysNothing_data();
    void nothingSelectedPlaysNothing();
    void onlyTheLeftButtonPlays_data();
    void onlyTheLeftButtonPlays();
    void rapidInput_data();
    void rapidInput();
};

void InterruptTest::stopWhileLoading_data() {
    QTest::addColumn<bool>("afterAnAdvance");
    QTest::newRow("second click on 連続再生") << false;
    QTest::newRow("click just after an automatic advance") << true;
}

void InterruptTest::stopWhileLoading() {
    QFETCH(bool, afterAnAdvance);

    Program program({media("video-silent.mp4"), media("video-sound.mp4")});
    if (afterAnAdvance) {
        // Registered before the run starts. The click then falls after the first entry has ended,
        // when the second is being loaded.
        program.afterFirstEnd([&program] { program.click(program.form1.Command1); });
    }
    program.startRun(0);
    if (!afterAnAdvance) {
        // Follows the first click with no wait between them, so the stop comes before any report
        // of running.
        program.click(program.form1.Command1);
    }
    // After an advance the first entry must play to its end before the click happens, hence 10
    // seconds; otherwise the stop is immediate and 1.5 seconds is enough.
    QTRY_VERIFY2_WITH_TIMEOUT(program.runClosed(), qPrintable(program.state()),
                              afterAnAdvance ? 10000 : 1500);
    QVERIFY2(program.staysClosed(), qPrintable(program.state()));
    // With the advance, the first entry has played and the second must not start: 1. Without it,
    // not even the first may start: 0.
    QCOMPARE(program.started.size(), afterAnAdvance ? 1 : 0);
}

void InterruptTest::stopAfterThePlayersPause_data() {
    QTest::addColumn<bool>("inARun");
    QTest::newRow("run, then 停止") << true;
    QTest::newRow("single playback, then the player's stop") << false;
}

void InterruptTest::stopAfterThePlayersPause() {
    QFETCH(bool, inARun);

    // The long clip is first so that it is still playing when it is paused. The second entry is
    // there to be wrongly started: a stop that advanced the run would show up as another start in
    // staysClosed().
    Program program({media(longClip), media("video-silent.mp4")});
    if (inARun) {
        program.startRun(0);
    } else {
        program.form1.List1->setCurrentRow(0);
        program.doubleClick(0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 10000);
    QToolButton *pause = playPauseButton(program.component());
    QVERIFY(pause != nullptr);
    QTest::mouseClick(pause, Qt::LeftButton);
    // The button only asks for the pause; the report comes later through the event loop. Stopping
    // before it arrived would test a stop during playback instead of one out of a pause.
    QTRY_VERIFY(program.states.last() == MediaComponent::Paused);

    if (inARun) {
        program.click(program.form1.Command1);
    } else {
        QToolButton *stop = stopButton(program.component());
        QVERIFY(stop != nullptr);
        QTest::mouseClick(stop, Qt::LeftButton);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(program.runClosed(), qPrintable(program.state()), 1500);
    QVERIFY2(program.staysClosed(), qPrintable(program.state()));
}

void InterruptTest::closeBoxEndsPlayback_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("playing alone") << "playing";
    QTest::newRow("loading") << "loading";
    QTest::newRow("during a run") << "run";
    QTest::newRow("loading the next entry of a run") << "advance";
}

void InterruptTest::closeBoxEndsPlayback() {
    QFETCH(QString, when);

    Program program({media("video-silent.mp4"), media(longClip), media("video-sound.mp4")});
    Form2 &player = program.player();
    if (when == QLatin1String("playing") || when == QLatin1String("loading")) {
        program.form1.List1->setCurrentRow(1);
        program.doubleClick(1);
    } else {
        // The plain run begins at the long clip, so the window is closed in the middle of it. The
        // advance case begins at entry 0, whose end brings the long clip on, and the close box is
        // used while that one loads.
        program.startRun(when == QLatin1String("run") ? 1 : 0);
    }
    if (when == QLatin1String("advance")) {
        program.afterFirstEnd([&player] { player.close(); });
        QTRY_VERIFY_WITH_TIMEOUT(!player.isVisible(), 10000);
    } else {
        if (when != QLatin1String("loading")) {
            QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 10000);
        }
        // In the "loading" case no wait lies between the double-click and this close, so the
        // window goes before the playback is reported as running.
        player.close();
    }
    QVERIFY(!player.isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(program.runClosed(), qPrintable(program.state()), 1500);
    QCOMPARE(player.sequencer().storedRopCount(), 1);
    QVERIFY2(program.staysClosed(), qPrintable(program.state()));
    QVERIFY(!player.isVisible()); // not shown again by an advance

    program.doubleClick(0); // the next playback shows it again
    QVERIFY(player.isVisible());
}

void InterruptTest::startAfterAStop_data() {
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("start");
    // The window is put away; "フルスクリーン" sends pause and run, which start nothing.
    QTest::newRow("close box, then フルスクリーン") << "close box"
                                                    << "full screen";
    // The player's own play control plays the selected entry as a double-click does.
    QTest::newRow("player's stop, then its play button") << "player's stop"
                                                         << "play button";
    QTest::newRow("player's stop, then Space") << "player's stop"
                                               << "space";
    QTest::newRow("close box, then Space in the hidden player") << "close box"
                                                                << "space";
}

void InterruptTest::startAfterAStop() {
    QFETCH(QString, stop);
    QFETCH(QString, start);

    const QString entry = media(longClip);
    Program program({entry});
    Form2 &player = program.player();
    program.form1.List1->setCurrentRow(0);
    program.doubleClick(0);
    QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 10000);
    if (stop == QLatin1String("close box")) {
        player.close();
    } else {
        QTest::mouseClick(stopButton(program.component()), Qt::LeftButton);
    }
    QTRY_VERIFY2(program.runClosed() && !program.playing(), qPrintable(program.state()));
    QCOMPARE(program.label(), ended);
    // Differs between rows: the close box has hidden the window, the player's stop has left it as
    // it was. The full screen button must change neither, so the state is kept for comparison.
    const bool shown = player.isVisible();

    if (start == QLatin1String("full screen")) {
        program.click(program.form1.Command3);
        // The caption changes at once although nothing plays. The button sets a mode, and the
        // window follows it at the next playback.
        QCOMPARE(program.form1.Command3->text(), QStringLiteral("デフォルトサイズ"));
        QVERIFY2(program.staysClosed(), qPrintable(program.state()));
        QCOMPARE(player.isVisible(), shown);
        QCOMPARE(program.label(), ended);
        // The mode waits for the next playback, which is seen.
        program.doubleClick(0);
        QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 2, 10000);
        QVERIFY(program.seenAtStart.last());
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::windowPlacement(player),
                                  testsupport::fullScreenPlacement(player), 10000);
        program.click(program.form1.Command3);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isFullScreen(), 10000);
    } else {
        if (start == QLatin1String("play button")) {
            QTest::mouseClick(playPauseButton(program.component()), Qt::LeftButton);
        } else {
            // The key is sent to the component itself, not to whichever window has the focus, so
            // it arrives even when the player is hidden.
            QTest::keyClick(&program.component(), Qt::Key_Space);
        }
        QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 2, 10000);
        QCOMPARE(program.started.last(), entry + QStringLiteral("を再生中"));
        QVERIFY(program.seenAtStart.last());
        QVERIFY(!program.form1.Command2->isEnabled());
    }
    player.close();
    QTRY_VERIFY2(program.runClosed() && !program.playing(), qPrintable(program.state()));
}

void InterruptTest::leavingFullScreenEndsTheMode_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("captionAfter"); // the button keeps its own rule
    QTest::newRow("Escape") << "escape"
                            << "デフォルトサイズ";
    QTest::newRow("window manager") << "manager"
                                    << "デフォルトサイズ";
    QTest::newRow("デフォルトサイズ") << "button"
                                      << "フルスクリーン";
}

void InterruptTest::leavingFullScreenEndsTheMode() {
    QFETCH(QString, how);
    QFETCH(QString, captionAfter);

    Program program({media(longClip), media("video-silent.mp4")});
    Form2 &player = program.player();
    const QSize screen = player.screen()->geometry().size();
    // Chosen before anything plays, so the window goes to full screen as the playback begins, and
    // the test then leaves it in one of three ways.
    program.click(program.form1.Command3);
    program.form1.List1->setCurrentRow(0);
    program.doubleClick(0);
    QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::windowPlacement(player),
                              testsupport::fullScreenPlacement(player), 10000);
    // Seen by the program too before anyone takes it back: the toolkit folds a window's sizes
    // still queued into the last, and a full screen come and gone unseen leaves nothing to follow.
    QTRY_COMPARE(program.component().size(), screen);

    if (how == QLatin1String("escape")) {
        QTest::keyClick(&program.component(), Qt::Key_Escape);
    } else if (how == QLatin1String("manager")) {
        askWindowManagerToLeaveFullScreen(player);
    } else {
        program.click(program.form1.Command3);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!player.isFullScreen(), 10000);
    QCOMPARE(program.form1.Command3->text(), captionAfter);

    program.doubleClick(1); // the next entry plays in the window
    QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 2, 10000);
    // Gives a late return to full screen time to happen; checked straight after the start, the
    // window might not have changed yet.
    QTest::qWait(500);
    QVERIFY(!player.isFullScreen());
    QTRY_VERIFY2(testsupport::windowPlacement(player).startsWith(u"windowed"),
                 qPrintable(testsupport::windowPlacement(player)));
    QVERIFY(player.width() < screen.width());
}

void InterruptTest::nothingSelectedPlaysNothing_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("double-click on the cleared list") << false;
    QTest::newRow("key 2 after the list was cleared") << true;
}

void InterruptTest::nothingSelectedPlaysNothing() {
    QFETCH(bool, byKey);

    Program program({media("video-silent.mp4")});
    program.form1.List1->setCurrentRow(0);
    program.doubleClick(0);
    // Command2 is disabled during playback, and a click on a disabled button does nothing. The
    // list can be cleared only once the run is closed.
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 10000);
    program.click(program.form1.Command2);
    QCOMPARE(program.form1.List1->count(), 0);

    if (byKey) {
        program.component().setFocus();
        QTest::keyClick(&program.component(), '2');
    } else {
        program.doubleClick(0);
    }
    QVERIFY(program.form1.Command2->isEnabled());
    // The key leaves the text of the earlier playback standing, while the double-click asks for a
    // selection.
    QCOMPARE(program.label(), byKey ? ended : pleaseSelect); // never "を再生中" about nothing
    QTest::qWait(1000);
    // The 1 is the playback from before the list was cleared; a second would mean that something
    // was started from an empty list.
    QCOMPARE(program.started.size(), 1);
    QCOMPARE(program.player().sequencer().keyArmed(), 1); // the keys were not used up
    QVERIFY(program.form1.Command2->isEnabled());
}

void InterruptTest::onlyTheLeftButtonPlays_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("plays");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
}

void InterruptTest::onlyTheLeftButtonPlays() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, plays);

    Program program({media("video-silent.mp4"), media("video-sound.mp4")});
    PlaylistBox &list = *program.form1.List1;
    // Row 0 is selected by a real click first, so that the double-click on row 1 has a selection
    // to move. With the right or middle button, position and current row must both stay at 0.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(0)).center());
    QCOMPARE(program.form1.selectedPosition(), 0);

    program.doubleClick(1, button);
    QCOMPARE(program.form1.selectedPosition(), plays ? 1 : 0);
    QCOMPARE(list.currentRow(), plays ? 1 : 0);
    QCOMPARE(program.player().isVisible(), plays);
    if (plays) {
        QTRY_COMPARE_WITH_TIMEOUT(
            program.started, QStringList{media("video-sound.mp4") + QStringLiteral("を再生中")},
            10000);
    } else {
        QTest::qWait(1000);
        QVERIFY(program.started.isEmpty());
        QVERIFY(program.label().isEmpty());
        QVERIFY(program.form1.Command2->isEnabled());
    }
}

void InterruptTest::rapidInput_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("count");
    QTest::newRow("20 clicks, the last 停止") << "click" << 20;
    QTest::newRow("21 clicks, the last 連続再生") << "click" << 21;
    QTest::newRow("3 held down") << "3" << 20;
    QTest::newRow("1 held down") << "1" << 20;
}

void InterruptTest::rapidInput() {
    QFETCH(QString, input);
    QFETCH(int, count);

    Program program({media("video-silent.mp4"), media("video-sound.mp4"), media("audio-44100.mp3"),
                     media("video-pixels-3x2.mp4")});
    const QStringList late{media("audio-48000.ogg")};
    if (input == QLatin1String("click")) {
        program.form1.List1->setCurrentRow(0);
        for (int i = 1; i <= count; ++i) {
            program.click(program.form1.Command1);
            // For 20 and for 21 clicks this is i = 10, an even click, so the file is dropped just
            // after a stop, while no run is open.
            if (i == count / 2) {
                program.drop(late);
            }
            // Within two seconds; each 停止 a moment after its 連続再生, before the file starts.
            QTest::qWait(i % 2 == 1 ? 20 : 150);
        }
        // Odd clicks start a run and even ones stop it, so the run is open after 21 clicks and
        // closed after 20.
        const bool runOpen = count % 2 == 1;
        QCOMPARE(program.form1.Command1->text(), runOpen ? stopCaption : runCaption);
        if (runOpen) {
            // The last click decides: the run plays until it is stopped.
            QTRY_VERIFY_WITH_TIMEOUT(program.playing(), 10000);
            QVERIFY(!program.form1.Command2->isEnabled());
            program.click(program.form1.Command1);
        }
    } else {
        // Held down in the player during a run: the keyboard repeats the key.
        program.startRun(input == QLatin1String("1") ? 2 : 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 10000);
        MediaComponent &component = program.component();
        component.setFocus();
        const auto key = input == QLatin1String("1") ? Qt::Key_1 : Qt::Key_3;
        for (int i = 0; i < count; ++i) {
            // Only the first press is a fresh one; i > 0 marks the others as automatic repeats,
            // and a single release follows at the end. 20 presses 30 ms apart hold the key for
            // about 0.6 seconds, and the late file is dropped after the eleventh.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, input, i > 0);
            QCoreApplication::sendEvent(&component, &press);
            if (i == count / 2) {
                program.drop(late);
            }
            QTest::qWait(30);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, input);
        QCoreApplication::sendEvent(&component, &release);
    }
    // The run plays on to its end or was stopped: either way the windows say so.
    QTRY_VERIFY2_WITH_TIMEOUT(program.runClosed() && !program.playing(),
                              qPrintable(program.state()), 15000);
    QVERIFY2(program.staysClosed(), qPrintable(program.state()));
}

// Written out instead of using QTest's own main macro, because prepareApplication() has to run
// after the application object exists and before the first window is made.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    InterruptTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interrupt.moc"
