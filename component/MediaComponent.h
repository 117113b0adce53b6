#pragma once

#include "base/MediaPath.h"
#include "base/PlayerCodes.h"
#include "component/MediaState.h"

#include <QWidget>

#include <cstdint>

// What the player window needs of a media player: five operations, two hints, two events and its
// own size, which it chooses itself (the window only reads it). The real one plays through the
// engine; tests use a fake.
//
// Events are always delivered from the event loop, never from inside one of the calls below.
class MediaComponent : public QWidget {
    Q_OBJECT
public:
    // MediaComponent::Running and the like, as in the reports.
    using enum PlayerState::Code;

    using QWidget::QWidget;

    // Opens the file and starts playing it. An empty name is ignored.
    virtual void setFileName(const MediaPath &path) = 0;
    // The file most likely put next should the current one play to its end (empty: none). Only
    // a hint, which lets the next file open while the current one ends: nothing plays until it
    // is put, and whatever is put plays. Putting a file ends the hint.
    virtual void setUpcomingFileName(const MediaPath &path) = 0;
    // Something is likely to be put soon (there are entries to play): the component may ready
    // what its first picture needs. Only a hint; by default nothing.
    virtual void prepareFirstPicture() {}
    // true: the picture fills the screen once playback runs again; false: back in the window.
    virtual void setFullScreenMode(bool on) = 0;
    virtual void pause() = 0;
    // Resumes a paused playback. It never starts a file: after a stop or an end nothing plays
    // but what is put again.
    virtual void run() = 0;
    virtual void stop() = 0;

    // The play control of the component and of the desktop: resumes a pause; with nothing
    // loading or playing it asks for a start (startRequested), as only the program puts files.
    void requestPlay();
    // Pauses what runs, and otherwise requestPlay().
    void togglePlayback();
    // The component has its window full screen, or has asked for it: the window's size is the
    // window manager's to set until the mode ends, whatever the window's state reads meanwhile.
    virtual bool holdsFullScreen() const { return false; }

    // What plays, as the engine last told it: read by the bar and the desktop, written only by
    // the component's engine side (or a fake standing in for it).
    MediaState &state() { return m_state; }
    const MediaState &state() const { return m_state; }

    // The viewer's choices within the file. A track is chosen for the file playing only (the
    // next file starts at its own default); the speed stays until changed, for every file.
    virtual void selectSoundTrack(std::int64_t /*id*/) {}
    virtual void selectSubtitleTrack(std::int64_t /*id*/) {} // 0: none
    virtual void setSpeed(double /*speed*/) {}
    // Subtitles off, or back on: the track last turned off, else the first.
    void toggleSubtitles();
    // The next (+1) or previous (-1) chapter: the previous one from near a chapter's start,
    // else that chapter's start.
    void stepChapter(int direction);

    // For the desktop around the program (sound level, media controls, screen saver); none of
    // it is used by the windows. The defaults belong to a component that plays nothing.
    // The next file put starts paused, at its start (the desktop's Next during a pause: paused
    // stays paused). Only for files put while it is set.
    virtual void setStartPaused(bool /*on*/) {}
    // The state last reported, or about to be.
    virtual std::int32_t reportedState() const { return Stopped; }
    // A file put is loading or playing (paused included): its reports may still be on their way.
    virtual bool isActive() const { return false; }
    // How many files were put so far: a new number is a new track.
    virtual int filesPut() const { return 0; }
    // Volume in percent, 0 to 100: kept for every file.
    virtual void setVolume(int /*percent*/) {}
    virtual void setMuted(bool /*muted*/) {}
    // The file playing can be sought (its length is known and the engine can move in it).
    virtual bool canSeek() const { return false; }
    // To an absolute position in seconds, within the file that plays; nothing if it cannot be
    // sought.
    virtual void seek(double /*seconds*/) {}
    // The last name put.
    virtual MediaPath fileName() const { return {}; }
    // The file playing has a picture (false for sound only and for no file).
    virtual bool hasVideo() const { return false; }
    // That picture moves: a film, not a song's cover or a still image.
    virtual bool hasMovingPicture() const { return false; }

Q_SIGNALS:
    void StateChange(std::int32_t oldState, std::int32_t newState);
    // The 16-bit code of a character typed while the component has the focus.
    void KeyPress(std::int16_t keyAscii);

    void mediaChanged(); // file put or picture; the rest is told by state()
    // The position jumped (a seek); the position reached, in seconds.
    void seeked(double seconds);
    // The user asked to play while nothing was loaded: the owner decides what (see
    // requestPlay). Delivered from the event loop.
    void startRequested();

private:
    MediaState m_state;
    std::int64_t m_subtitleTurnedOff = 0; // what toggleSubtitles() turns back on
};
