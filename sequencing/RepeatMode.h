#pragma once

// What a run does when it reaches an end: nothing more, the same entry again, or the list again
// from its first entry.
enum class RepeatMode {
    None,
    Track,
    Playlist,
};
