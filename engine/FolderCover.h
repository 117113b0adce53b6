#pragma once

#include "base/MediaPath.h"

#include <QByteArray>

// A song's cover kept beside it, as people keep an album's: "cover", "folder" or "front", then
// ".jpg" or ".png", in any case, in the song's own folder and nowhere else. The first of those
// names found, in that order; empty for none.
QByteArray coverBeside(const MediaPath &song);
