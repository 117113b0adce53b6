/*
 * Joins a file name to the media directory compiled in.
 */
#include "support/TestMedia.h"

namespace testsupport {

QString media(QAnyStringView name) {
    return QStringLiteral(VARNOPI_MEDIA_DIR "/") + name.toString();
}

} // namespace testsupport
