#pragma once

#include "base/MediaPath.h"
#include "sequencing/RepeatMode.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class Form1;
class MediaComponent;

// The program as the desktop's services see it: what plays, and the few things they may ask.
// It reads the windows through their public faces and acts the way a user would: the keys "1"
// and "3" go through the player's key handler, a stop through what "停止" does, a play with
// nothing playing through the player's own play control (the selected entry, as a double-click
// plays it). What it tells follows the reports the windows have seen, so that between two
// entries of a run it keeps saying "playing". Nothing here knows of D-Bus or X11.
class PlayerLink : public QObject {
    Q_OBJECT
public:
    enum class Status { Stopped, Paused, Playing };

    explicit PlayerLink(Form1 &form1, QObject *parent = nullptr);

    Status status() const;
    // A moving picture runs where it can be seen: not paused, not sound only, not a still
    // picture (a song's cover, an image), the player window neither hidden nor minimised.
    bool showsPicture() const;
    MediaPath filePath() const;
    QString title() const;
    double position() const;
    double duration() const;
    int volume() const;
    double speed() const;
    // Counts the files put so far: a new number is a new track.
    int trackNumber() const;
    // While something plays, the key "3" / "1" typed in the player would play another entry.
    bool canGoNext() const;
    bool canGoPrevious() const;
    // play() would resume or start something: a playback is under way or an entry selected.
    bool canPlay() const;
    // The file playing can be sought.
    bool canSeek() const;
    // How a run repeats and whether it is shuffled, as the list's menu sets them.
    RepeatMode repeatMode() const;
    bool shuffled() const;
    void setRepeatMode(RepeatMode mode);
    void setShuffled(bool shuffled);

    void raise();
    // The file at a local file address joins the list and plays, as an open from the desktop.
    void open(const QString &address);
    void quit();
    void next();
    void previous();
    void play();
    void pause();
    void playPause();
    void stop();
    // Within the file, when it can be sought.
    void seek(double seconds);
    // The file ends as at its own end: in a run the next entry follows, else the playback ends.
    void endFile();
    void setVolume(int percent);
    void setSpeed(double speed);

Q_SIGNALS:
    // Anything above may have changed.
    void changed();
    void seeked(double seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(MediaComponent &component);
    void stateChanged(std::int32_t oldState, std::int32_t newState);
    void typeKey(std::int16_t KeyAscii);
    // While something plays, the key would play another entry.
    bool keyWouldPlay(std::int16_t KeyAscii) const;
    MediaComponent *component() const;

    Form1 &m_form1;
    std::int32_t m_delivered = 0; // the new state of the last report delivered to the windows
    // A level asked for before the player window exists, given to its component once it does.
    std::optional<int> m_pendingVolume;
    std::optional<double> m_pendingSpeed; // likewise
};
