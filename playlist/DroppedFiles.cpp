#include "playlist/DroppedFiles.h"

#include <QMimeData>

QList<MediaPath> droppedLocalFiles(const QMimeData &data) {
    // The list's own bytes, never QMimeData::urls(): a drop from another program arrives
    // through the X server as bytes, and the toolkit's reading of them as URLs turned each name
    // byte that is not UTF-8 into a replacement mark.
    const QByteArray list = data.data(QStringLiteral("text/uri-list"));
    QList<MediaPath> paths;
    for (const QByteArray &line : list.split('\n')) {
        const QByteArray uri = line.trimmed(); // lines end in "\r\n"
        if (uri.isEmpty() || uri.startsWith('#')) {
            continue; // a comment, as the list's format allows
        }
        if (MediaPath path = MediaPath::fromLocalFileUri(uri); !path.isEmpty()) {
            paths.append(std::move(path));
        }
    }
    return paths;
}
