#pragma once

// What the desktop tests share: the program with its services to the desktop, real clients of
// the session bus (gdbus, playerctl), a watch on what the program announces there, and a fake
// screen saver service that the test controls.

#include "app/Varnopi.h"
#include "component/MediaComponent.h"
#include "desktop/ApplicationService.h"
#include "desktop/DesktopIntegration.h"
#include "engine/MpvComponent.h"
#include "player/Form2.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <memory>

namespace testsupport {

inline const QString service = QStringLiteral("org.mpris.MediaPlayer2.varnopi");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString playing = QStringLiteral("を再生中");
inline const QString ended = QStringLiteral("再生終了");

struct ToolResult {
    int code = -1;
    QString out;
};

// Runs a client while the event loop goes on: the program answers it from this very thread.
inline ToolResult runTool(const QString &program, const QStringList &args) {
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

inline ToolResult playerctl(const QStringList &args) {
    return runTool(QStringLiteral("playerctl"),
                   QStringList{QStringLiteral("-p"), QStringLiteral("varnopi")} + args);
}

// A method or a property read through gdbus, as any other client of the bus would.
inline ToolResult gdbusCall(const QString &method, const QStringList &args = {}) {
    return runTool(QStringLiteral("gdbus"),
                   QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                               QStringLiteral("--dest"), service, QStringLiteral("--object-path"),
                               objectPath, QStringLiteral("--method"), method,
                               QStringLiteral("--")} +
                       args);
}

// A method of org.freedesktop.Application, the desktop's way to open files in the program.
inline ToolResult applicationCall(const QString &method, const QStringList &args) {
    return runTool(
        QStringLiteral("gdbus"),
        QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    ApplicationService::name, QStringLiteral("--object-path"),
                    ApplicationService::objectPath, QStringLiteral("--method"),
                    QStringLiteral("org.freedesktop.Application.") + method, QStringLiteral("--")} +
            args);
}

inline ToolResult getAll(const QString &interface) {
    return gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.GetAll"), {interface});
}

inline QString playerProperty(const QString &name) {
    return gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {playerInterface, name})
        .out;
}

// Stands in for the desktop's screen saver service: records what it was asked, and answers an
// Inhibit as late as the test says.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    QSet<uint> held;
    int mostHeld = 0;
    int answerDelayMs = 0;
    int answered = 0;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason) {
        Q_UNUSED(reason);
        const uint cookie = ++m_lastCookie;
        calls.append(QStringLiteral("Inhibit:") + application);
        held.insert(cookie);
        mostHeld = std::max(mostHeld, static_cast<int>(held.size()));
        if (answerDelayMs > 0) {
            setDelayedReply(true);
            QTimer::singleShot(answerDelayMs, this,
                               [this, bus = connection(), reply = message().createReply(cookie)] {
                                   bus.send(reply);
                                   ++answered;
                               });
        } else {
            ++answered;
        }
        return cookie;
    }
    // For the test: answered once everything sent before it was.
    void Flush() {}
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

struct DesktopProgram {
    Form1 form1{varnopi::engineComponentFactory()};
    // The X server's screen saver is reset every 200 ms here, to be seen within a test.
    std::unique_ptr<DesktopIntegration> desktop =
        std::make_unique<DesktopIntegration>(form1, std::chrono::milliseconds(200));
    // The program's own name, as main() holds it.
    ApplicationService application{form1};
    const bool holdsName = application.claim() == ApplicationService::Claim::Held;

    QStringList reports;

    // Reports of running since the start (a file replacing a running one included).
    int starts() const {
        return static_cast<int>(
            std::count_if(reports.cbegin(), reports.cend(), [](const QString &r) {
                return r.endsWith(QLatin1String(">2")) && r != QLatin1String("1>2");
            }));
    }

    explicit DesktopProgram(const QStringList &entries) {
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
    bool waitForStatus(const QString &status) {
        QElapsedTimer clock;
        clock.start();
        while (playerctl({QStringLiteral("status")}).out != status) {
            if (clock.elapsed() > 10000) {
                return false;
            }
            QTest::qWait(20);
        }
        return true;
    }
    // What a user and a desktop would see: the status on the bus, the entry selected, what the
    // status line tells and whether the player window is up.
    QString outcome() {
        QString seen = playerctl({QStringLiteral("status")}).out;
        seen += QStringLiteral(", entry %1").arg(form1.selectedPosition());
        if (label().endsWith(playing)) {
            seen += QStringLiteral(", ") + playing;
        } else if (label() == ended) {
            seen += QStringLiteral(", ") + ended;
        }
        if (form1.player().isVisible()) {
            seen += QStringLiteral(", shown");
        }
        return seen;
    }
    double busPosition() { return playerctl({QStringLiteral("position")}).out.toDouble(); }
};

// Notes the PlaybackStatus and Metadata announced, and every Seeked, from a connection of its own.
struct BusWatch {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
    BusWatcher watcher;

    BusWatch() {
        bus.connect(service, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), &watcher,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        bus.connect(service, objectPath, playerInterface, QStringLiteral("Seeked"), &watcher,
                    SLOT(seeked(qlonglong)));
    }
    ~BusWatch() { QDBusConnection::disconnectFromBus(QStringLiteral("watcher")); }
    BusWatch(const BusWatch &) = delete;
    BusWatch &operator=(const BusWatch &) = delete;

    QList<QVariant> announced(const QString &property) const {
        QList<QVariant> values;
        for (const QVariantMap &change : std::as_const(watcher.changes)) {
            if (change.contains(property)) {
                values.append(change.value(property));
            }
        }
        return values;
    }
};

// The fake screen saver service on a connection of its own, for a whole test program.
class ScreenSaverService {
public:
    FakeScreenSaver saver;
    QDBusConnection bus{QString()};

    bool start() {
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
        return bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    // What an earlier program still had on its way reaches the fake (and the bus routes its last
    // announcements) before the next test looks; then the fake forgets it all.
    bool settle() {
        const QDBusPendingCall flushed =
            QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
                bus.baseService(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Flush")));
        QElapsedTimer clock;
        clock.start();
        while (!flushed.isFinished() && clock.elapsed() < 5000) {
            QTest::qWait(10);
        }
        saver.calls.clear();
        saver.held.clear();
        saver.mostHeld = 0;
        saver.answerDelayMs = 0;
        saver.answered = 0;
        return flushed.isFinished();
    }
};

} // namespace testsupport
