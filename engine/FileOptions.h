#pragma once

#include "base/MediaPath.h"

#include <QByteArray>

// The engine's per-file options for a load: the subtitles beside the file (SideSubtitles), the
// cover beside a song (FolderCover), and how long a still picture stays.
QByteArray fileOptions(const MediaPath &file);
