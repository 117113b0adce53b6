#pragma once

#include "engine/PlaybackTracker.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include <mpv/client.h>

struct MpvTrack;

// What the component reads out of the engine's events and replies. Engine side only: include it
// from the engine's own source files.

// The reason shown under "再生できません" for an engine error code.
QString unplayableReason(int engineError);

PlaybackTracker::EndReason endReasonOf(mpv_end_file_reason reason);

// The entry a loadfile reply names; none when the engine left it out.
std::optional<std::int64_t> playlistEntryIdOf(const mpv_node &result);

// A map's value under the key; none where the node is no map or has no such key.
const mpv_node *valueOf(const mpv_node &map, const char *key);
// The text at KEY of a map node; empty where there is none.
QString textOf(const mpv_node &map, const char *key);

// The subtitle track to show, from the engine's track list, when the file shows none: the first
// track loaded from beside the file (the engine never chooses those by itself). None when a
// subtitle already shows or there is nothing beside the file.
std::optional<std::int64_t> sideSubtitleToShow(const QList<MpvTrack> &tracks);
// The same from the reply to a read of "track-list".
std::optional<std::int64_t> sideSubtitleToShow(const mpv_event &trackListReply);
