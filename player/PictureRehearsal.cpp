#include "player/PictureRehearsal.h"

#include "player/MpvReplies.h"

#include <mpv/client.h>

#include <utility>

bool PictureRehearsal::begin() {
    return !std::exchange(m_begun, true);
}

bool PictureRehearsal::claim(const mpv_event &event) {
    if (!isGoing()) {
        return false;
    }
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata != ReplyId) {
            return false;
        }
        if (event.error < 0) {
            m_ended = true; // nothing to rehearse with; the first frame just takes longer
        } else {
            m_entry = playlistEntryIdOf(static_cast<const mpv_event_command *>(event.data)->result);
            m_ended = !m_entry.has_value();
        }
        return true;
    case MPV_EVENT_START_FILE:
        // The engine answers a load before it starts the entry, so the entry is known by now.
        m_playing =
            m_entry == static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        return m_playing;
    case MPV_EVENT_END_FILE:
        if (m_entry != static_cast<const mpv_event_end_file *>(event.data)->playlist_entry_id) {
            return false;
        }
        m_playing = false;
        m_ended = true;
        return true;
    case MPV_EVENT_PLAYBACK_RESTART:
    case MPV_EVENT_PROPERTY_CHANGE:
        return m_playing;
    default:
        return false;
    }
}
