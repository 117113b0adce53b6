#include "desktop/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
// A service that has not answered by then is taken as absent.
constexpr int kCallTimeoutMs = 2000;
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString &method) {
    return QDBusMessage::createMethodCall(service, path, service, method);
}

xcb_connection_t *x11Connection() {
    const auto *x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent, std::chrono::milliseconds resetInterval)
    : QObject(parent) {
    m_xReset.setInterval(resetInterval);
    connect(&m_xReset, &QTimer::timeout, this, &ScreenSaverInhibitor::resetXScreenSaver);
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    setInhibited(false);
    // A request still out at exit would leave an inhibition behind: its answer is awaited (the
    // call's own short timeout bounds the wait) and the cookie given back.
    if (QDBusPendingCallWatcher *out = m_pending) {
        out->waitForFinished(); // may run the answer's handler, which gives the cookie back
        if (m_pending) {
            const QDBusPendingReply<std::uint32_t> reply = *out;
            if (!reply.isError()) {
                m_cookie = reply.value();
                release();
            }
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
        if (x11Connection() != nullptr) {
            resetXScreenSaver();
            m_xReset.start();
        }
    } else {
        m_xReset.stop();
        release();
    }
}

void ScreenSaverInhibitor::requestInhibit() {
    // The previous request is still out: its reply decides (held or given back at once).
    if (m_pending || m_cookie) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Varnopi") << QStringLiteral("動画を再生中");
    // Asynchronous: the desktop's service must never hold up the player.
    m_pending = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                m_pending.clear();
                const QDBusPendingReply<std::uint32_t> reply = *done;
                if (reply.isError()) {
                    return; // no such service on this desktop
                }
                m_cookie = reply.value();
                if (!m_wanted) {
                    release(); // lifted while the request was out
                }
            });
}

void ScreenSaverInhibitor::release() {
    if (!m_cookie) {
        return; // none held; one still requested is given back when its reply comes
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << *m_cookie;
    m_cookie.reset();
    QDBusConnection::sessionBus().send(call);
}

void ScreenSaverInhibitor::resetXScreenSaver() {
    if (xcb_connection_t *connection = x11Connection()) {
        // Counts as activity for the server's idle timer, as any input would.
        xcb_force_screen_saver(connection, XCB_SCREEN_SAVER_RESET);
        xcb_flush(connection);
    }
}
