#include "base/MediaPath.h"

#include <QFile>
#include <QUrl>

MediaPath::MediaPath(const QString &path)
    : m_native(QFile::encodeName(path)) {}

MediaPath MediaPath::fromNative(const QByteArray &bytes) {
    MediaPath path;
    path.m_native = bytes;
    return path;
}

MediaPath MediaPath::fromLocalFileUrl(const QUrl &url) {
    if (!url.isLocalFile()) {
        return {};
    }
    // The encoded form keeps the bytes that are not UTF-8 as the URL carries them (%83 and the
    // like); every decoded form would replace them.
    QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        bytes.prepend(QFile::encodeName(QStringLiteral("//") + host)); // as QUrl::toLocalFile
    }
    return fromNative(bytes);
}

QString MediaPath::text() const {
    return QString::fromUtf8(m_native);
}

QString MediaPath::fileName() const {
    return QString::fromUtf8(m_native.mid(m_native.lastIndexOf('/') + 1));
}

QString MediaPath::fileUrl() const {
    return QStringLiteral("file://") + QString::fromLatin1(m_native.toPercentEncoding("/"));
}
