/*
 * Converts the engine's track-list node into MpvTrack values. The property overload checks that a
 * node is present and passes it to the node overload, which walks the array and looks up each
 * field by key. Optional fields fall back to empty, false or 0.
 */
#include "engine/MpvTrackList.h"

#include "engine/MpvReplies.h"

namespace {

bool flagOf(const mpv_node &map, const char *key) {
    const mpv_node *value = valueOf(map, key);
    return value != nullptr && value->format == MPV_FORMAT_FLAG && value->u.flag != 0;
}

// An absent rotation reads as 0, the same as a picture that needs no turning.
std::int64_t numberOf(const mpv_node &map, const char *key) {
    const mpv_node *value = valueOf(map, key);
    return value != nullptr && value->format == MPV_FORMAT_INT64 ? value->u.int64 : 0;
}

} // namespace

QList<MpvTrack> readTrackList(const mpv_node &list) {
    QList<MpvTrack> tracks;
    if (list.format != MPV_FORMAT_NODE_ARRAY || list.u.list == nullptr) {
        return tracks;
    }
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node &entry = list.u.list->values[i];
        const mpv_node *type = valueOf(entry, "type");
        const mpv_node *id = valueOf(entry, "id");
        // Both are required: the type is read below without a further check, and tracks are
        // selected by id.
        if (type == nullptr || type->format != MPV_FORMAT_STRING || id == nullptr ||
            id->format != MPV_FORMAT_INT64) {
            continue;
        }
        // Text is copied out of the node, so the result stays valid after the engine frees the
        // event.
        tracks.append({
            .type = QByteArray(type->u.string),
            .id = id->u.int64,
            .language = textOf(entry, "lang"),
            .title = textOf(entry, "title"),
            .externalFileName = textOf(entry, "external-filename"),
            .selected = flagOf(entry, "selected"),
            .isDefault = flagOf(entry, "default"),
            .external = flagOf(entry, "external"),
            .rotation = numberOf(entry, "demux-rotation"),
        });
    }
    return tracks;
}

QList<MpvTrack> readTrackList(const mpv_event_property &property) {
    if (property.format != MPV_FORMAT_NODE || property.data == nullptr) {
        return {};
    }
    return readTrackList(*static_cast<const mpv_node *>(property.data));
}
