#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

struct mpv_event;
class MpvEngine;

// Turns a phone's clip upright. Phones store the picture as the camera saw it and add a flag
// saying how far to turn it. The engine's render output tells the engine it can turn pictures
// itself, but the software renderer behind it cannot: a frame still flagged as turned reaches
// it with the turned measures and aborts the whole process there. So the engine is told never
// to turn by the flag (MpvEngine sets video-rotate=no), and this class does it instead: each
// file stops at the engine's on_preloaded hook, once its tracks are known and before its video
// chain is made; the flags of its video tracks are read, and a file that needs turning gets a
// filter of its own that turns its frames. The engine's size of the picture (dwidth, dheight)
// is then the turned one.
class PictureTurn {
public:
    struct VideoTrack {
        std::int64_t id = 0;
        std::int64_t degrees = 0; // the flag: how far to turn it clockwise
        bool isDefault = false;
    };

    // How to show a file: its picture turned by `degrees`; where its video tracks are turned
    // differently, `track` names the one to show (the engine picks its track only after the
    // hook).
    struct Plan {
        std::int64_t degrees = 0;
        std::optional<std::int64_t> track;
    };

    explicit PictureTurn(MpvEngine &engine);

    // Takes the hook's events; true when the event was one of them.
    bool take(const mpv_event &event);

    static Plan planFor(const QList<VideoTrack> &tracks);
    // The engine's video filters that turn a picture clockwise by `degrees`; empty for none.
    static QByteArray filterFor(std::int64_t degrees);

private:
    void onTracks(const mpv_event &reply);
    void set(const char *name, const QByteArray &value);
    void release();

    MpvEngine &m_engine;
    std::optional<std::uint64_t> m_hook; // the hook the engine waits at
    int m_pendingSets = 0;               // the hook is continued once all are answered
};
