#include "desktop/ApplicationService.h"

#include "base/Logging.h"
#include "desktop/ApplicationAdaptor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QVariantMap>

const QString ApplicationService::name = QStringLiteral("io.github.varnopi.Varnopi");
// The name with its dots as slashes, where the desktop looks for the interface.
const QString ApplicationService::objectPath = QStringLiteral("/io/github/varnopi/Varnopi");

namespace {
// A program that holds the name answers at once; one that does not within this is hung, and a
// second start should not wait on it any longer.
constexpr int kActivateTimeoutMs = 5000;
} // namespace

ApplicationService::ApplicationService(Form1 &form1, QObject *parent)
    : QObject(parent) {
    QElapsedTimer clock; // the start waits for this: told in the debug log
    clock.start();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcDesktop) << "no session bus:" << bus.lastError().message();
        return;
    }
    new ApplicationAdaptor(*this, form1); // a child: it goes with this object
    m_registered = bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors);
    qCDebug(lcDesktop) << "session bus reached in" << clock.nsecsElapsed() / 1000 << "µs";
}

ApplicationService::~ApplicationService() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_held) {
        bus.unregisterService(name);
    }
    if (m_registered) {
        bus.unregisterObject(objectPath);
    }
}

ApplicationService::Claim ApplicationService::claim() {
    if (!m_registered) {
        return Claim::NoBus;
    }
    QElapsedTimer clock;
    clock.start();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcDesktop) << "the bus name" << name
                             << "could not be asked for:" << reply.error().message();
        return Claim::NoBus;
    }
    m_held = reply.value() == QDBusConnectionInterface::ServiceRegistered;
    qCDebug(lcDesktop) << name << (m_held ? "held" : "held by another") << "after"
                       << clock.nsecsElapsed() / 1000 << "µs";
    return m_held ? Claim::Held : Claim::HeldByAnother;
}

bool ApplicationService::activateHolder() {
    QDBusMessage activate = QDBusMessage::createMethodCall(
        name, objectPath, QStringLiteral("org.freedesktop.Application"),
        QStringLiteral("Activate"));
    activate << QVariantMap();
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(activate, QDBus::Block, kActivateTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcDesktop) << "the program already running did not answer:"
                             << reply.errorMessage();
        return false;
    }
    return true;
}
