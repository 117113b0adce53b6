/*
 * Gathers the replies for one entry in whatever order they come: answers() picks them out by id,
 * take() stores each without checking that id, and size() is complete once take() has returned
 * true.
 */
#include "engine/DisplaySizeRead.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include <mpv/client.h>

namespace {
// Values too large for an int are capped, so 3000000000 gives 2147483647.
int clampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}
} // namespace

bool DisplaySizeRead::answers(const mpv_event &reply) const {
    return reply.reply_userdata == replyId();
}

bool DisplaySizeRead::take(const mpv_event &reply) {
    const auto *property = static_cast<const mpv_event_property *>(reply.data);
    if (std::strcmp(property->name, properties[2]) == 0) {
        // Unavailable without a video track: no picture at all, and so no still one.
        m_still = reply.error >= 0 && property->format == MPV_FORMAT_FLAG &&
                  *static_cast<const int *>(property->data) != 0;
        return ++m_replies >= std::size(properties);
    }
    std::optional<std::int64_t> value;
    if (reply.error >= 0 && property->format == MPV_FORMAT_INT64) {
        value = *static_cast<const std::int64_t *>(property->data);
    }
    if (std::strcmp(property->name, "dwidth") == 0) {
        m_width = value;
    } else {
        m_height = value;
    }
    // Failed replies count too, so the third one completes the read even if a property was
    // unavailable.
    return ++m_replies >= std::size(properties);
}

std::optional<QSize> DisplaySizeRead::size() const {
    // A missing or zero side, such as 1920 by 0, means no size.
    if (m_width.value_or(0) > 0 && m_height.value_or(0) > 0) {
        return QSize(clampToInt(*m_width), clampToInt(*m_height));
    }
    return std::nullopt;
}
