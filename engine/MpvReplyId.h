#pragma once

#include <cstdint>
#include <limits>

// Every number the engine's replies and events carry back, in one place, so that no two askers
// share one. Loads (the tracker's tokens, in command replies) and display-size reads (the entry
// id, in property replies) count up from 1; the observed properties count up from 1 too, in
// property-change events only. The fixed askers below count down from the top.
enum class MpvReplyId : std::uint64_t {
    None = 0, // commands whose outcome nothing depends on

    // Observed properties (MPV_EVENT_PROPERTY_CHANGE), see MpvMediaState.
    Position = 1,
    Duration,
    Seekable,
    Title,
    Volume,
    Mute,
    Speed,
    Tracks,
    Chapters,

    // Fixed askers, from the top down.
    Rehearsal = std::numeric_limits<std::uint64_t>::max(), // the picture played ahead
    PictureTurn = Rehearsal - 1,                           // the hook, its read and its sets
    SideSubtitles = Rehearsal - 2,                         // a loaded file's track list
    SeekReached = Rehearsal - 3,                           // where a seek landed
};

constexpr std::uint64_t replyNumber(MpvReplyId id) {
    return static_cast<std::uint64_t>(id);
}
