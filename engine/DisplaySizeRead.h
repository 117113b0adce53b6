#pragma once

#include "engine/PlaybackTracker.h"

#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>

struct mpv_event;

// The display size of one entry, read once when it starts to play: the property replies
// (width, height, and whether the picture is a still image) gathered into one answer.
class DisplaySizeRead {
public:
    explicit DisplaySizeRead(PlaybackTracker::EntryId entry)
        : m_entry(entry) {}

    PlaybackTracker::EntryId entry() const { return m_entry; }
    // The reply id both reads carry.
    std::uint64_t replyId() const { return static_cast<std::uint64_t>(m_entry); }
    bool answers(const mpv_event &reply) const;
    // The properties to read, each with the reply id.
    static constexpr const char *properties[] = {"dwidth", "dheight", "current-tracks/video/image"};

    // Takes one of the replies; true once all are in.
    bool take(const mpv_event &reply);
    // The aspect-corrected size; none for a file without a picture.
    std::optional<QSize> size() const;
    // The picture is a still image (a song's embedded cover, an image file), not moving video.
    bool still() const { return m_still; }

private:
    PlaybackTracker::EntryId m_entry;
    std::optional<std::int64_t> m_width;
    std::optional<std::int64_t> m_height;
    bool m_still = false;
    std::size_t m_replies = 0;
};
