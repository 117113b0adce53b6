#pragma once

#include <QObject>
#include <QString>

class Form1;

// The program's own name on the session bus, io.github.varnopi.Varnopi, held by one program at a
// time, with org.freedesktop.Application at /io/github/varnopi/Varnopi (ApplicationAdaptor):
// every open from the desktop reaches the program that holds it. A program started while
// another holds it hands over (activateHolder) and ends. Without a session bus there is nothing
// to hold, and the program runs on its own.
class ApplicationService : public QObject {
    Q_OBJECT
public:
    static const QString name;
    static const QString objectPath;

    enum class Claim { Held, HeldByAnother, NoBus };

    // The object goes on the bus here, before the name is asked for: a call that comes with the
    // name (an open that started the program) finds it.
    explicit ApplicationService(Form1 &form1, QObject *parent = nullptr);
    ~ApplicationService() override;

    ApplicationService(const ApplicationService &) = delete;
    ApplicationService &operator=(const ApplicationService &) = delete;

    // Asks for the name, never to be queued for it.
    Claim claim();
    // Asks the program holding the name to show its playlist window; whether it answered.
    static bool activateHolder();

private:
    bool m_registered = false;
    bool m_held = false;
};
