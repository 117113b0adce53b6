/*
 * Runs ffmpeg as a child process and blocks until it ends, so the clip is complete before the
 * caller uses it.
 */
#include "support/MakeClip.h"

#include <QProcess>

namespace testsupport {

bool makeClip(const QString &path, const QStringList &args) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                             QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y")} +
                     args + QStringList{path});
    // False also when ffmpeg never started or ran past 30 s; the exit code means something only
    // after a normal exit.
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

bool makeTinyClip(const QString &path) {
    // 50 frames a second for 0.04 s gives the two frames.
    return makeClip(path, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=50:duration=0.04", "-c:v",
                           "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

} // namespace testsupport
