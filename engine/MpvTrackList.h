#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include <mpv/client.h>

// One entry of the engine's "track-list", as much of it as the program uses. Engine side only.
struct MpvTrack {
    QByteArray type; // "video", "audio", "sub"
    std::int64_t id = 0;
    QString language;
    QString title;
    QString externalFileName; // the path of a track loaded from beside the file
    bool selected = false;
    bool isDefault = false;
    bool external = false;
    std::int64_t rotation = 0; // a video track's flag: how far to turn it clockwise
};

// The one reader of the engine's track list: entries without a type or an id are left out.
QList<MpvTrack> readTrackList(const mpv_node &list);
// The same from a property reply or change carrying the list as a node; empty otherwise.
QList<MpvTrack> readTrackList(const mpv_event_property &property);
