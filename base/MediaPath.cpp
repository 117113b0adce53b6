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
    // The encoded form keeps the bytes that are not UTF-8 as the URL carries them (%83 and the
    // like); every decoded form would replace them.
    return url.isLocalFile() ? fromLocalFileUri(url.toEncoded()) : MediaPath();
}

MediaPath MediaPath::fromLocalFileUri(QByteArrayView uri) {
    constexpr QByteArrayView scheme("file:");
    if (uri.size() <= scheme.size() || qstrnicmp(uri.data(), scheme.data(), scheme.size()) != 0) {
        return {};
    }
    QByteArrayView rest = uri.sliced(scheme.size());
    // A query or a fragment is no part of the name: a '?' or '#' of the name itself comes
    // percent-encoded.
    for (const char stop : {'?', '#'}) {
        if (const qsizetype at = rest.indexOf(stop); at >= 0) {
            rest.truncate(at);
        }
    }
    QByteArray host;
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        host = QByteArray::fromPercentEncoding(
            rest.sliced(2, (slash < 0 ? rest.size() : slash) - 2).toByteArray());
        rest = slash < 0 ? QByteArrayView() : rest.sliced(slash);
    }
    if (!rest.startsWith('/')) {
        return {};
    }
    QByteArray bytes = QByteArray::fromPercentEncoding(rest.toByteArray());
    if (!host.isEmpty() && qstricmp(host.constData(), "localhost") != 0) {
        bytes.prepend("//" + host); // as QUrl::toLocalFile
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
