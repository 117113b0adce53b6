#pragma once

#include "player/MediaPath.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class Form1;
class MediaComponent;

// The program as the desktop's services see it: what plays, and the few things they may ask.
// It reads the windows through their public faces and acts the way a user would: the keys "1"
// and "3" go through the player's key handler, a stop during a run through "停止". Nothing here
// knows of D-Bus or X11.
class PlayerLink : public QObject {
    Q_OBJECT
public:
    enum class Status { Stopped, Paused, Playing };

    explicit PlayerLink(Form1 &form1, QObject *parent = nullptr);

    Status status() const;
    // A file with a picture is running (not paused, not sound only).
    bool showsPicture() const;
    MediaPath filePath() const;
    QString title() const;
    double position() const;
    double duration() const;
    int volume() const;
    // Counts the files started so far: a new number is a new track.
    int trackNumber() const { return m_trackNumber; }
    // The key "3" / "1" typed in the player would play something now.
    bool canGoNext() const;
    bool canGoPrevious() const;

    void raise();
    void quit();
    void next();
    void previous();
    void play();
    void pause();
    void playPause();
    void stop();
    void seek(double seconds);
    void setVolume(int percent);

Q_SIGNALS:
    // Anything above may have changed.
    void changed();
    void seeked(double seconds);

private:
    void follow(MediaComponent &component);
    void stateChanged(std::int32_t oldState, std::int32_t newState);
    void typeKey(std::int16_t KeyAscii);
    MediaComponent *component() const;

    Form1 &m_form1;
    int m_trackNumber = 0;
    // A level asked for before the player window exists, given to its component once it does.
    std::optional<int> m_pendingVolume;
};
