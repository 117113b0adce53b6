#include "playlist/DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

QStringList droppedLocalFiles(const QMimeData &data) {
    QStringList paths;
    if (!data.hasUrls()) {
        return paths;
    }
    const QList<QUrl> urls = data.urls();
    paths.reserve(urls.size());
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}
