#pragma once

#include <QByteArray>
#include <QString>

class QUrl;

// A local file's path as the file system knows it: bytes, which on Linux need not be UTF-8 (names
// unpacked from old archives often carry Shift_JIS or Latin-1). Decoding them as text would lose
// such names, so the bytes go as they are to the file check and the engine; people are shown
// text() instead, where bytes that are not UTF-8 read as replacement marks.
class MediaPath {
public:
    MediaPath() = default;
    // A path given as text, encoded as the file system expects it (UTF-8).
    // Implicit: wherever a path is taken, a text path will do.
    MediaPath(const QString &path);
    static MediaPath fromNative(const QByteArray &bytes);
    // A local file URL's path, percent-decoded to the bytes it names; empty for anything else.
    static MediaPath fromLocalFileUrl(const QUrl &url);
    // The same from the URL's own bytes, as a `text/uri-list` line carries it ("file:///…",
    // "file://host/…", "file:/…"), read without a text form between.
    static MediaPath fromLocalFileUri(QByteArrayView uri);

    const QByteArray &native() const { return m_native; }
    bool isEmpty() const { return m_native.isEmpty(); }
    // For showing: the whole path, and its last part.
    QString text() const;
    QString fileName() const;
    // "file://" with every byte outside the unreserved characters percent-encoded: a valid URL
    // whatever the name holds.
    QString fileUrl() const;

    friend bool operator==(const MediaPath &, const MediaPath &) = default;

private:
    QByteArray m_native;
};
