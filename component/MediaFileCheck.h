#pragma once

#include "base/MediaPath.h"

#include <QString>

// The engine opens far more than local files: URLs, playlists that name other files or
// addresses, directories. Only the absolute path of an existing, readable regular file is
// handed to it. Returns an empty string if the path may go to the engine, otherwise the reason
// (shown to the user) why not.
QString mediaFileProblem(const MediaPath &path);
