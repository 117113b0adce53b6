#include "ProgramScenarios.h"

#include "DropScenarios.h"
#include "FrameWatch.h"
#include "LineProtocol.h"
#include "Measure.h"
#include "ScenarioSupport.h"

#include "app/Varnopi.h"
#include "component/MediaComponent.h"
#include "desktop/DesktopIntegration.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace bench {
namespace {

const QString ended = QStringLiteral("再生終了");

// Ends the scenario's event loop. Not quit(): that first asks every window to close and is
// dropped whenever one stays visible, which would leave the driver waiting.
void finish() {
    QCoreApplication::exit(0);
}

std::int64_t ownPeakKiB() {
    return peakRssKiB(getpid()).value_or(-1);
}

std::int64_t ownToolkitKiB() {
    return toolkitResidentKiB(getpid()).value_or(-1);
}

std::int64_t ownCpuMicroseconds() {
    return static_cast<std::int64_t>(cpuSeconds(getpid()).value_or(-1.0) * 1e6);
}

// The playlist window shown, the files dropped, the first entry selected, and the window given
// a moment to settle, as a user would have it before the click being timed.
struct Program {
    Form1 form1{varnopi::engineComponentFactory()};

    explicit Program(const QStringList &files) {
        form1.setPlayerPreparation(varnopi::enginePreparation()); // as main() has it
        form1.show();
        if (!QTest::qWaitForWindowExposed(&form1)) {
            say(Report::Error, {1});
        }
        if (!files.isEmpty()) {
            form1.List1_OLEDragDrop(files);
            form1.List1->setCurrentRow(0);
        }
        QTest::qWait(500);
    }

    // Made by the first play; a report is never delivered within the call that plays, so
    // connecting right after it misses none.
    void onState(const std::function<void(std::int32_t, std::int32_t)> &handler) {
        QObject::connect(&form1.player().ActiveMovie1(), &MediaComponent::StateChange, &form1,
                         handler);
    }

    void sayPlayerWindow() {
        say(Report::Player, {static_cast<std::int64_t>(form1.player().winId())});
    }

    bool runEnded() const {
        return form1.Label1->text() == ended &&
               form1.Command1->text() == QStringLiteral("連続再生");
    }
};

// Both windows shown, nothing played: the player window made, its engine and renderer ready;
// then left alone, with the desktop's services up as the program has them, while the driver
// counts its wakeups, until it is stopped.
int idle() {
    Program program({});
    const DesktopIntegration desktop(program.form1);
    program.form1.player().show();
    if (!QTest::qWaitForWindowExposed(&program.form1.player())) {
        say(Report::Error, {2});
    }
    QTest::qWait(1500);
    say(Report::Peak, {ownPeakKiB(), ownToolkitKiB()});
    say(Report::Quiet, {now()});
    // The event loop as the program runs it: QTest's waits would wake it every few ms.
    return QApplication::exec();
}

// FILE played and paused once it runs, as the player's pause does it; once it has settled left
// alone until stopped, the driver counting its wakeups.
int paused(const QString &file) {
    Program program({file});
    const DesktopIntegration desktop(program.form1);
    program.form1.List1_DblClick();
    bool once = false;
    program.onState([&](std::int32_t, std::int32_t newState) {
        if (newState != MediaComponent::Running || std::exchange(once, true)) {
            return;
        }
        program.form1.player().ActiveMovie1().togglePlayback(); // Space
        QTimer::singleShot(kPauseSettleMs, &program.form1, [] { say(Report::Quiet, {now()}); });
    });
    return QApplication::exec();
}

// Tells when a window is first exposed (mapped and shown by the window manager) after arm().
class ExposeWatch : public QObject {
public:
    void arm() { m_armed = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (m_armed && event->type() == QEvent::Expose &&
            static_cast<QWindow *>(watched)->isExposed()) {
            m_armed = false;
            say(Report::Exposed, {now()});
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_armed = false;
};

// Double-click on FIRST (the player window made by it), play it for a while, then double-click
// on SECOND while FIRST plays (the player window already open).
int firstFrame(const QString &first, const QString &second, int playMs) {
    Program program({first, second});
    ExposeWatch exposed;
    program.form1.player().winId(); // its native window, to watch
    program.form1.player().windowHandle()->installEventFilter(&exposed);
    exposed.arm();
    say(Report::Click, {now()});
    program.form1.List1_DblClick();
    program.sayPlayerWindow();
    // Where the time goes, told beside what the driver sees: each report of running, and the
    // first frame the view put on the screen (after the second click it may be the first
    // file's own: only the first is told).
    bool drawn = false;
    FrameWatch firstDrawn(
        [&] {
            if (!std::exchange(drawn, true)) {
                say(Report::Drawn, {now()});
            }
        },
        nullptr);
    firstDrawn.watchViews();
    int running = 0;
    program.onState([&](std::int32_t, std::int32_t newState) {
        if (newState != MediaComponent::Running) {
            return;
        }
        say(Report::Running, {now(), ownCpuMicroseconds()});
        if (++running != 1) {
            return;
        }
        QTimer::singleShot(playMs, &program.form1, [&] {
            say(Report::Peak, {ownPeakKiB(), ownToolkitKiB()});
            program.form1.List1->setCurrentRow(1);
            say(Report::SecondClick, {now()});
            program.form1.List1_DblClick();
            // Long enough for the driver to see the second file's first frame.
            QTimer::singleShot(2500, qApp, &finish);
        });
    });
    return QApplication::exec();
}

// One file played to its end by a double-click.
int playback(const QString &file) {
    Program program({file});
    program.form1.List1_DblClick();
    program.onState([&](std::int32_t, std::int32_t newState) {
        if (newState == MediaComponent::Running) {
            say(Report::Running, {now(), ownCpuMicroseconds()});
        } else if (program.form1.Label1->text() == ended) {
            say(Report::Peak, {ownPeakKiB(), ownToolkitKiB()});
            say(Report::End, {now(), ownCpuMicroseconds(), ownPeakKiB()});
            finish();
        }
    });
    return QApplication::exec();
}

// The video view's frames put on the screen, counted from start(). Call watch() once.
class FrameCount : public QObject {
public:
    void watch() { m_watch.watchViews(); }
    void start() {
        m_frames = 0;
        m_since = now();
    }
    void say() const { bench::say(Report::Frames, {m_frames, now() - m_since}); }

private:
    std::int64_t m_frames = 0;
    Ns m_since = 0;
    FrameWatch m_watch{[this] { ++m_frames; }, nullptr};
};

// FILE played for SECONDS, full screen if FULL_SCREEN is 1, with the desktop's services up: the
// driver reads a property of the program's over the session bus meanwhile, and before the
// click, with the program idle. Tells the frames put up and the CPU taken from a second after
// the report of running.
int bigPicture(const QString &file, int seconds, bool fullScreen) {
    Program program({file});
    const DesktopIntegration desktop(program.form1);
    if (fullScreen) {
        program.form1.Command3_Click();
    }
    FrameCount frames;
    bool started = false;
    // Idle for the driver's first reads: the event loop runs as it would, not QTest's waits,
    // which sleep between its turns.
    QTimer::singleShot(2000, &program.form1, [&] {
        say(Report::Click, {now()});
        program.form1.List1_DblClick();
        program.sayPlayerWindow();
        frames.watch();
        program.onState([&](std::int32_t, std::int32_t newState) {
            if (newState != MediaComponent::Running || std::exchange(started, true)) {
                return;
            }
            // The first second goes to the window's changes of size and the engine's start.
            QTimer::singleShot(1000, &program.form1, [&] {
                frames.start();
                say(Report::Running, {now(), ownCpuMicroseconds()});
                QTimer::singleShot(seconds * 1000, &program.form1, [&] {
                    frames.say();
                    say(Report::End, {now(), ownCpuMicroseconds(), ownPeakKiB()});
                    finish();
                });
            });
        });
    });
    return QApplication::exec();
}

// A continuous run from the first entry to the last; the process stays LINGER_MS after its end,
// for what is still on its way to the sound server.
int run(const QStringList &files, int lingerMs) {
    Program program(files);
    say(Report::Click, {now()});
    program.form1.Command1_Click();
    program.sayPlayerWindow();
    program.onState([&](std::int32_t, std::int32_t) {
        // Connected after the player window's own handler: the run's state is already updated.
        if (program.runEnded()) {
            say(Report::End, {now(), ownCpuMicroseconds(), ownPeakKiB()});
            QTimer::singleShot(lingerMs, qApp, &finish);
        }
    });
    return QApplication::exec();
}

// Waits, with the event loop running, until DONE holds; false after TIMEOUT_MS.
bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

// The names of LIST (one a line) listed in two drops: the first alone (which also has the
// player window and its engine made), then the rest. Then, as a user would: a double-click on
// the second entry, on the first, on the last, a run across the last twenty, and "リストクリア".
int bigList(const QString &list) {
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        say(Report::Error, {4});
        return 1;
    }
    const QStringList names = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    Program program({});
    Form1 &form1 = program.form1;
    form1.List1_OLEDragDrop(names.mid(0, 1));
    QTest::qWait(1500);
    const std::int64_t one = residentKiB(getpid()).value_or(-1);
    form1.List1_OLEDragDrop(names.mid(1));
    QTest::qWait(1500);
    say(Report::Listed, {form1.List1->count(), residentKiB(getpid()).value_or(-1) - one});

    // One in the middle first, which shows the player window: the first and the last entry
    // then both find it open, its last file played to the end.
    const int count = form1.List1->count();
    for (const int row : {1, 0, count - 1}) {
        form1.List1->setCurrentRow(row);
        say(Report::Click, {now()});
        form1.List1_DblClick();
        program.sayPlayerWindow();
        if (!waitFor([&] { return form1.Label1->text() == ended; }, 20000)) {
            say(Report::Error, {5});
        }
        QTest::qWait(500);
    }
    form1.List1->setCurrentRow(count - 20);
    say(Report::Click, {now()});
    form1.Command1_Click();
    if (!waitFor([&] { return program.runEnded(); }, 90000)) {
        say(Report::Error, {6});
    }
    say(Report::End, {now(), ownCpuMicroseconds(), ownPeakKiB()});
    QTest::qWait(500);
    const Ns took = untilPainted(form1, [&] { form1.Command2->click(); });
    say(Report::Clear, {took, form1.List1->count()});
    return 0;
}

} // namespace

int runProgramScenario(int argc, char *argv[]) {
    // Qt gets the program name only; the rest is the scenario's.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    varnopi::prepareApplication(app);
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    // argv: program --scenario NAME ARGS...
    const QString name = args.value(2);
    const QStringList rest = args.mid(3);
    if (name == QLatin1String("idle")) {
        return idle();
    }
    if (name == QLatin1String("first-frame") && rest.size() == 3) {
        return firstFrame(rest[0], rest[1], rest[2].toInt());
    }
    if (name == QLatin1String("playback") && rest.size() == 1) {
        return playback(rest[0]);
    }
    if (name == QLatin1String("paused") && rest.size() == 1) {
        return paused(rest[0]);
    }
    if (name == QLatin1String("big-picture") && rest.size() == 3) {
        return bigPicture(rest[0], rest[1].toInt(), rest[2] == QLatin1String("1"));
    }
    if (name == QLatin1String("run") && !rest.isEmpty()) {
        return run(rest, 0);
    }
    if (name == QLatin1String("sound-run") && !rest.isEmpty()) {
        return run(rest, 1500);
    }
    if (name == QLatin1String("big-list") && rest.size() == 1) {
        return bigList(rest[0]);
    }
    if (name == QLatin1String("folder") && rest.size() == 2) {
        return folder(rest[0], rest[1].toInt());
    }
    if (name == QLatin1String("drop") && rest.size() == 2) {
        return drop(rest[0].toInt(), rest[1].toInt());
    }
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}

} // namespace bench
