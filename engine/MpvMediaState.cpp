#include "engine/MpvMediaState.h"

#include "engine/MpvEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {
// Reply ids of the observed properties; loads use the tracker's tokens in command replies and
// size reads the entry id in property replies, so the ranges never meet.
constexpr std::uint64_t kTimePos = 1;
constexpr std::uint64_t kDuration = 2;
constexpr std::uint64_t kVolume = 3;
constexpr std::uint64_t kMute = 4;
constexpr std::uint64_t kTitle = 5;
constexpr std::uint64_t kSeekable = 6;
} // namespace

MpvMediaState::MpvMediaState(MpvEngine &engine, Hooks hooks)
    : m_engine(engine)
    , m_hooks(std::move(hooks)) {
    m_engine.observeDouble(kTimePos, "time-pos");
    m_engine.observeDouble(kDuration, "duration");
    m_engine.observeDouble(kVolume, "volume");
    m_engine.observeFlag(kMute, "mute");
    m_engine.observeString(kTitle, "media-title");
    m_engine.observeFlag(kSeekable, "seekable");
}

bool MpvMediaState::take(const mpv_event &event) {
    if (event.event_id != MPV_EVENT_PROPERTY_CHANGE || event.reply_userdata < kTimePos ||
        event.reply_userdata > kSeekable) {
        return false;
    }
    const auto &property = *static_cast<const mpv_event_property *>(event.data);
    // Unavailable between files: no format, read as 0 or empty.
    const double number =
        property.format == MPV_FORMAT_DOUBLE ? *static_cast<const double *>(property.data) : 0.0;
    switch (event.reply_userdata) {
    case kTimePos:
        m_position = number;
        m_hooks.position(number);
        break;
    case kDuration:
        m_duration = number;
        m_hooks.duration(number);
        break;
    case kTitle:
        if (property.format != MPV_FORMAT_STRING) {
            return true;
        }
        m_title = QString::fromUtf8(*static_cast<char *const *>(property.data));
        m_hooks.title();
        break;
    case kSeekable:
        // Unavailable between files: not seekable then.
        m_seekable =
            property.format == MPV_FORMAT_FLAG && *static_cast<const int *>(property.data) != 0;
        m_hooks.seekable();
        break;
    case kVolume:
        if (property.format != MPV_FORMAT_DOUBLE) {
            return true;
        }
        m_volume = static_cast<int>(std::lround(std::clamp(number, 0.0, 100.0)));
        m_hooks.volume(m_volume, m_muted);
        break;
    default: // kMute
        if (property.format != MPV_FORMAT_FLAG) {
            return true;
        }
        m_muted = *static_cast<const int *>(property.data) != 0;
        m_hooks.volume(m_volume, m_muted);
        break;
    }
    return true;
}

void MpvMediaState::setVolume(int percent) {
    m_volume = std::clamp(percent, 0, 100);
    m_engine.setDouble("volume", m_volume);
}

void MpvMediaState::setMuted(bool muted) {
    m_muted = muted;
    m_engine.setFlag("mute", muted);
}
