#pragma once

#include "player/PlaybackTracker.h"

#include <QSize>

#include <cstdint>
#include <optional>

struct mpv_event;

// The display size of one entry, read once when it starts to play: the two property replies
// (width, height) gathered into one size.
class DisplaySizeRead {
public:
    explicit DisplaySizeRead(PlaybackTracker::EntryId entry)
        : m_entry(entry) {}

    PlaybackTracker::EntryId entry() const { return m_entry; }
    // The reply id both reads carry.
    std::uint64_t replyId() const { return static_cast<std::uint64_t>(m_entry); }
    bool answers(const mpv_event &reply) const;
    // Takes one of the two replies; true once both are in.
    bool take(const mpv_event &reply);
    // The aspect-corrected size; none for a file without a picture.
    std::optional<QSize> size() const;

private:
    PlaybackTracker::EntryId m_entry;
    std::optional<std::int64_t> m_width;
    std::optional<std::int64_t> m_height;
    int m_replies = 0;
};
