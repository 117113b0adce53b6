#include "desktop/ScreenSaverInhibitor.h"

#include "base/Logging.h"
#include "platform/X11Connection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <limits>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
// An answer is awaited however long it takes: one counted as lost would leave the service
// holding an inhibition nobody gives back. The call is asynchronous, so nothing waits for it.
constexpr int kNoTimeout = std::numeric_limits<int>::max();

QDBusMessage screenSaverCall(const QString &destination, const QString &method) {
    return QDBusMessage::createMethodCall(destination, path, service, method);
}

void giveBack(const QString &owner, std::uint32_t cookie) {
    // To the very service that gave it: after a restart the name belongs to another one, which
    // may have handed out the same number to somebody else.
    qCDebug(lcDesktop) << "screen saver cookie" << cookie << "given back to" << owner;
    QDBusMessage call = screenSaverCall(owner, QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().send(call);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent, std::chrono::milliseconds resetInterval)
    : QObject(parent)
    , m_serviceWatcher(service, QDBusConnection::sessionBus(),
                       QDBusServiceWatcher::WatchForOwnerChange) {
    m_xReset.setInterval(resetInterval);
    connect(&m_xReset, &QTimer::timeout, this, &x11::resetScreenSaver);
    connect(&m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                ownerChanged(newOwner);
            });
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    setInhibited(false);
    // Requests still out at exit would leave inhibitions behind: their answers are awaited a
    // little (the bus delivers them on a thread of its own) and the cookies given back. A
    // service that answers later still drops them when the program's connection closes.
    const QDeadlineTimer deadline(exitWait);
    for (QDBusPendingCallWatcher *out : m_unanswered) {
        if (out == nullptr) {
            continue;
        }
        while (!out->isFinished() && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        const QDBusPendingReply<std::uint32_t> reply = *out;
        if (out->isFinished() && !reply.isError()) {
            giveBack(out->reply().service(), reply.value());
        }
    }
}

void ScreenSaverInhibitor::setInhibited(bool on) {
    if (on == m_wanted) {
        return;
    }
    m_wanted = on;
    if (on) {
        requestInhibit();
        if (x11::connection() != nullptr) {
            x11::resetScreenSaver();
            m_xReset.start();
        }
    } else {
        m_xReset.stop();
        release();
    }
}

void ScreenSaverInhibitor::requestInhibit() {
    // The request out to the present owner decides when it is answered (held, or given back).
    if (m_pending || m_cookie) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = screenSaverCall(service, QStringLiteral("Inhibit"));
    call << QStringLiteral("Varnopi") << QStringLiteral("動画を再生中");
    // Asynchronous: the desktop's service must never hold up the player.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kNoTimeout), this);
    m_pending = watcher;
    m_unanswered.emplace_back(watcher);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_generation](QDBusPendingCallWatcher *done) {
                answered(*done, generation);
            });
}

void ScreenSaverInhibitor::answered(QDBusPendingCallWatcher &done, int generation) {
    done.deleteLater();
    if (m_pending == &done) {
        m_pending.clear();
    }
    std::erase_if(m_unanswered, [&done](const QPointer<QDBusPendingCallWatcher> &out) {
        return out == nullptr || out == &done;
    });
    const QDBusPendingReply<std::uint32_t> reply = done;
    if (reply.isError()) {
        qCDebug(lcDesktop) << "screen saver not inhibited:" << reply.error().message();
        return; // no such service on this desktop, or it went away without answering
    }
    const QString owner = done.reply().service();
    qCDebug(lcDesktop) << "screen saver cookie" << reply.value() << "from" << owner;
    if (generation == m_generation && m_wanted && !m_cookie) {
        m_cookie = Cookie{reply.value(), owner};
        return;
    }
    // Lifted while the request was out, or answered by an owner the name no longer has.
    giveBack(owner, reply.value());
}

void ScreenSaverInhibitor::release() {
    if (m_cookie) {
        giveBack(m_cookie->owner, m_cookie->value);
        m_cookie.reset();
    }
}

void ScreenSaverInhibitor::ownerChanged(const QString &newOwner) {
    // The session restarted the service (or it left): what the old one holds is no inhibition
    // any more; what it still answers is given back to it.
    ++m_generation;
    m_pending.clear();
    release();
    if (m_wanted && !newOwner.isEmpty()) {
        requestInhibit();
    }
}
