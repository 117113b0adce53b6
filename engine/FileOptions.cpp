#include "engine/FileOptions.h"

#include "engine/FolderCover.h"
#include "engine/SideSubtitles.h"

namespace {

// An image file in a run stays long enough to be seen, then ends as any file ends (the engine's
// own second is a flash). A song's cover is no such picture: it lasts as long as the song.
constexpr const char *kStillSeconds = "5";

} // namespace

QByteArray fileOptions(const MediaPath &file) {
    QByteArray options = loadOptions(subtitlesBeside(file));
    options += QByteArray(",image-display-duration=") + kStillSeconds;
    if (const QByteArray cover = coverBeside(file); !cover.isEmpty()) {
        // An extra picture track, numbered after the file's own. The engine never picks a track
        // given beside a file by itself (autoload-files=no): the first picture track is chosen,
        // which is the file's own where it has one, so a picture inside the file is never
        // covered by this one. The value as counted bytes, whatever the name holds; ':'
        // separates list entries.
        const QByteArray value = QByteArray(cover).replace(":", "\\:");
        options += ",cover-art-files=%" + QByteArray::number(value.size()) + '%' + value + ",vid=1";
    }
    return options;
}
