#pragma once

#include <cstdint>

struct mpv_event;
class MediaState;
class MpvEngine;

// Fills the component's MediaState from the engine: each property of the table in the source
// file is observed and written into its field as the engine tells it (position, duration,
// whether it can be sought, title, volume, mute, speed, sound and subtitle tracks, chapters).
// The viewer's wishes go to the engine from here too.
class MpvMediaState {
public:
    // Asks the engine to report the properties; both outlive this object.
    MpvMediaState(MpvEngine &engine, MediaState &state);

    // A property change from the engine: false if it was none of these.
    bool take(const mpv_event &event);

    // Kept in the state at once, so that quick steps add up before the engine answers; the
    // state then tells what the engine says it plays.
    void setVolume(int percent);
    void setMuted(bool muted);
    void setSpeed(double speed);
    // For the file playing only: each file is loaded with its own choice left to the engine.
    void selectSoundTrack(std::int64_t id);
    void selectSubtitleTrack(std::int64_t id); // 0: none

private:
    MpvEngine &m_engine;
    MediaState &m_state;
};
