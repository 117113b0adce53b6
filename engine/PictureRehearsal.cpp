#include "engine/PictureRehearsal.h"

#include "engine/MpvReplies.h"

#include <mpv/client.h>

#include <utility>

QByteArray PictureRehearsal::url() {
    // YUV4MPEG2, read by the engine's own demuxer: a filter graph would make it 1.4 MiB larger
    // for as long as the program runs. Chroma sited as in most video.
    constexpr int width = 96;
    constexpr int height = 54;
    QByteArray picture = "YUV4MPEG2 W" + QByteArray::number(width) + " H" +
                         QByteArray::number(height) + " F25:1 Ip A1:1 C420mpeg2\nFRAME\n";
    picture.append(width * height, '\x10');     // black, in the limited range of video
    picture.append(width * height / 2, '\x80'); // no colour, both chroma planes
    return QByteArrayLiteral("hex://") + picture.toHex();
}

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
