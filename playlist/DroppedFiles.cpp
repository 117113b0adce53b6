#include "playlist/DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

QList<MediaPath> droppedLocalFiles(const QMimeData &data) {
    QList<MediaPath> paths;
    if (!data.hasUrls()) {
        return paths;
    }
    const QList<QUrl> urls = data.urls();
    paths.reserve(urls.size());
    for (const QUrl &url : urls) {
        if (MediaPath path = MediaPath::fromLocalFileUrl(url); !path.isEmpty()) {
            paths.append(std::move(path));
        }
    }
    return paths;
}
