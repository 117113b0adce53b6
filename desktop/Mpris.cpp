/*
 * Puts the two MPRIS adaptors on one object on the session bus and claims the player name for it;
 * both then answer from the same PlayerLink.
 */
#include "desktop/Mpris.h"

#include "desktop/MprisPlayer.h"
#include "desktop/MprisRoot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString mprisName = QStringLiteral("org.mpris.MediaPlayer2.varnopi");
} // namespace

Mpris::Mpris(PlayerLink &link, QObject *parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return; // no desktop session to serve
    }
    // The adaptors are children of this object and go with it.
    new MprisRoot(*this, link);
    new MprisPlayer(*this, link, objectPath);
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        return;
    }
    // Asked for after the object is registered, so a control that sees the name appear finds the
    // object there. The destructor goes by m_serviceName, which is set only when the name is
    // granted.
    if (bus.registerService(mprisName)) {
        m_serviceName = mprisName;
    }
}

Mpris::~Mpris() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_serviceName.isEmpty()) {
        bus.unregisterService(m_serviceName);
        bus.unregisterObject(objectPath);
    }
}
