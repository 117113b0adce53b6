#pragma once

#include <QString>

#include <functional>

struct mpv_event;
class MpvEngine;

// What the engine says of the file playing and of its sound, kept as it last said it: the
// position, the duration, whether it can be sought, the title, the volume and mute. Told to the
// owner through the hooks.
class MpvMediaState {
public:
    struct Hooks {
        std::function<void(double seconds)> position;
        std::function<void(double seconds)> duration;
        std::function<void()> title;
        std::function<void()> seekable;
        std::function<void(int percent, bool muted)> volume;
    };

    // Asks the engine to report these properties; the engine outlives this object.
    MpvMediaState(MpvEngine &engine, Hooks hooks);

    // A property change from the engine: false if it was none of these.
    bool take(const mpv_event &event);

    // Kept at once, so that quick steps add up before the engine answers; the hook then tells
    // what the engine says it plays at.
    void setVolume(int percent);
    void setMuted(bool muted);

    int volume() const { return m_volume; }
    bool isMuted() const { return m_muted; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool isSeekable() const { return m_seekable; }
    QString title() const { return m_title; }

private:
    MpvEngine &m_engine;
    Hooks m_hooks;
    int m_volume = 100;
    bool m_muted = false;
    double m_position = 0.0;
    double m_duration = 0.0;
    bool m_seekable = false;
    QString m_title;
};
