#include "playlist/MediaTypeCheck.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool isMediaType(const QMimeType &type) {
    const QString name = type.name();
    if (!name.startsWith(QLatin1String("audio/")) && !name.startsWith(QLatin1String("video/"))) {
        return false;
    }
    // Playlists: the engine would not play them (it never reads a list of other files), and a
    // person dropping a folder wants its songs, not the lists beside them.
    static const QStringList kPlaylists{QStringLiteral("audio/x-scpls"),
                                        QStringLiteral("audio/x-ms-asx"),
                                        QStringLiteral("audio/x-iriver-pla")};
    return !type.inherits(QStringLiteral("text/plain")) && !kPlaylists.contains(name);
}

} // namespace

bool MediaTypeCheck::isMedia(const QByteArray &path, const QByteArray &name) const {
    const QString text = QString::fromUtf8(name); // the extension is what counts here
    const QList<QMimeType> byName = m_types.mimeTypesForFileName(text);
    if (byName.size() == 1) {
        return isMediaType(byName.first());
    }
    // Opened by its bytes: a name that is not UTF-8 would not be found through a QString.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return false;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return isMediaType(m_types.mimeTypeForFileNameAndData(text, &file));
}
