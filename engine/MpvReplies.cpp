/*
 * Translates the engine's error codes, end reasons and node trees into the program's own types.
 * valueOf() and textOf() are the map lookups that the track and chapter readers also build on. The
 * functions keep no state, and a missing or unexpected node gives an empty result instead of an
 * error.
 */
#include "engine/MpvReplies.h"

#include "engine/MpvTrackList.h"

#include <cstring>

QString unplayableReason(int engineError) {
    switch (engineError) {
    case MPV_ERROR_UNKNOWN_FORMAT:
        return QStringLiteral("形式を認識できません");
    case MPV_ERROR_LOADING_FAILED:
        return QStringLiteral("読み込みに失敗しました");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return QStringLiteral("再生できるトラックがありません");
    default:
        return QStringLiteral("再生に失敗しました");
    }
}

PlaybackTracker::EndReason endReasonOf(mpv_end_file_reason reason) {
    switch (reason) {
    case MPV_END_FILE_REASON_EOF:
        return PlaybackTracker::EndReason::Eof;
    case MPV_END_FILE_REASON_STOP:
        return PlaybackTracker::EndReason::Stop;
    case MPV_END_FILE_REASON_ERROR:
        return PlaybackTracker::EndReason::Error;
    // Quit and redirect end up here, along with any reason not named above.
    default:
        return PlaybackTracker::EndReason::Other;
    }
}

std::optional<std::int64_t> playlistEntryIdOf(const mpv_node &result) {
    if (result.format != MPV_FORMAT_NODE_MAP || result.u.list == nullptr) {
        return std::nullopt;
    }
    const mpv_node_list &map = *result.u.list;
    for (int i = 0; i < map.num; ++i) {
        // The key counts only with an integer value. PictureRehearsal gives up its rehearsal when
        // no id is found.
        if (std::strcmp(map.keys[i], "playlist_entry_id") == 0 &&
            map.values[i].format == MPV_FORMAT_INT64) {
            return map.values[i].u.int64;
        }
    }
    return std::nullopt;
}

// The pointer leads into the node passed in, so it must not be used after that node is freed.
const mpv_node *valueOf(const mpv_node &map, const char *key) {
    if (map.format != MPV_FORMAT_NODE_MAP || map.u.list == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < map.u.list->num; ++i) {
        if (std::strcmp(map.u.list->keys[i], key) == 0) {
            return &map.u.list->values[i];
        }
    }
    return nullptr;
}

QString textOf(const mpv_node &map, const char *key) {
    const mpv_node *value = valueOf(map, key);
    return value != nullptr && value->format == MPV_FORMAT_STRING
               ? QString::fromUtf8(value->u.string)
               : QString();
}

std::optional<std::int64_t> sideSubtitleToShow(const QList<MpvTrack> &tracks) {
    std::optional<std::int64_t> first;
    for (const MpvTrack &track : tracks) {
        if (track.type != "sub") {
            continue;
        }
        // A selected subtitle cancels a candidate already found, so the loop has to reach the end:
        // external track 2 followed by selected track 3 gives none, while external tracks 2 and 3,
        // neither selected, give 2.
        if (track.selected) {
            return std::nullopt;
        }
        if (!first && track.external) {
            first = track.id;
        }
    }
    return first;
}

std::optional<std::int64_t> sideSubtitleToShow(const mpv_event &trackListReply) {
    const auto *property = static_cast<const mpv_event_property *>(trackListReply.data);
    // The error is tested first, since a failed read carries no list to look at.
    if (trackListReply.error < 0 || property == nullptr) {
        return std::nullopt;
    }
    return sideSubtitleToShow(readTrackList(*property));
}
