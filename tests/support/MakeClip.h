#pragma once

#include <QStringList>

namespace testsupport {

// Makes a clip with ffmpeg; the arguments go between the inputs and the output file.
bool makeClip(const QString &path, const QStringList &args);

// Two frames of video (a single frame would be shown for a second as a still).
bool makeTinyClip(const QString &path);

} // namespace testsupport
