#pragma once

#include <QObject>
#include <QString>

class PlayerLink;

// The program's place on the session bus for the desktop's media controls and media keys
// (MPRIS 2): org.mpris.MediaPlayer2.varnopi, with the object /org/mpris/MediaPlayer2. One program
// runs at a time (ApplicationService), so the name is its own.
class Mpris : public QObject {
    Q_OBJECT
public:
    explicit Mpris(PlayerLink &link, QObject *parent = nullptr);
    ~Mpris() override;

    Mpris(const Mpris &) = delete;
    Mpris &operator=(const Mpris &) = delete;

    // The bus name held; empty without a session bus.
    QString serviceName() const { return m_serviceName; }

private:
    QString m_serviceName;
};
