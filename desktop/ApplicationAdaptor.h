#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class Form1;

// org.freedesktop.Application, through which the desktop starts and opens files in the program
// (its desktop entry is D-Bus activatable): Activate shows and raises the playlist window, Open
// hands the files to the list as an open (the first one added plays). The program has no
// actions: ActivateAction answers with an error.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    ApplicationAdaptor(QObject &object, Form1 &form1);

public Q_SLOTS:
    void Activate(const QVariantMap &platform_data);
    void Open(const QStringList &uris, const QVariantMap &platform_data);
    void ActivateAction(const QString &action_name, const QVariantList &parameter,
                        const QVariantMap &platform_data, const QDBusMessage &message);

private:
    Form1 &m_form1;
};
