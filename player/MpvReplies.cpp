/*
 * Stateless translation of libmpv's error codes, end reasons and command results into the texts,
 * enum and entry id the player works with.
 */
#include "player/MpvReplies.h"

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
    // Quit and redirect land here, as would a reason added to libmpv later.
    default:
        return PlaybackTracker::EndReason::Other;
    }
}

std::optional<std::int64_t> playlistEntryIdOf(const mpv_node &result) {
    // The format tells which union member is set, so it is checked before the list is read.
    if (result.format != MPV_FORMAT_NODE_MAP || result.u.list == nullptr) {
        return std::nullopt;
    }
    const mpv_node_list &map = *result.u.list;
    for (int i = 0; i < map.num; ++i) {
        // Keys and values are parallel arrays: a match at keys[i] has its number at values[i]. An
        // entry of another format is passed over, and an empty map gives nullopt.
        if (std::strcmp(map.keys[i], "playlist_entry_id") == 0 &&
            map.values[i].format == MPV_FORMAT_INT64) {
            return map.values[i].u.int64;
        }
    }
    return std::nullopt;
}
