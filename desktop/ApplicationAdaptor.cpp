#include "desktop/ApplicationAdaptor.h"

#include "base/Logging.h"
#include "desktop/OpenAddresses.h"
#include "playlist/Form1.h"

#include <QDBusConnection>
#include <QElapsedTimer>

ApplicationAdaptor::ApplicationAdaptor(QObject &object, Form1 &form1)
    : QDBusAbstractAdaptor(&object)
    , m_form1(form1) {}

void ApplicationAdaptor::Activate(const QVariantMap &) {
    m_form1.showNormal();
    m_form1.raise();
    m_form1.activateWindow();
}

void ApplicationAdaptor::Open(const QStringList &uris, const QVariantMap &) {
    QElapsedTimer clock; // what the windows wait for: the rest is read off their thread
    clock.start();
    Activate({});
    openAddresses(m_form1, uris);
    qCDebug(lcDesktop) << "open of" << uris.size() << "addresses handed over in" << clock.elapsed()
                       << "ms";
}

void ApplicationAdaptor::ActivateAction(const QString &action_name, const QVariantList &,
                                        const QVariantMap &, const QDBusMessage &message) {
    // The desktop entry declares no actions, so no caller should ask for one.
    message.setDelayedReply(true);
    QDBusConnection::sessionBus().send(message.createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
        QStringLiteral("Varnopi has no actions (asked for \"%1\")").arg(action_name)));
}
