#pragma once

#include "base/MediaPath.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

// Many sources build a drag's list from a name as text, not as bytes (any toolkit program that
// makes its URLs from text, a Qt 5 file manager among them): each byte of a name that is not
// UTF-8 then arrives as a replacement mark, U+FFFD, and the list names no file. The file is
// found again among its folder's real names read the way the source read them, where exactly
// one reads alike; several or none leave the name as it came, so that the file check says it
// is not there. One match serves a whole drop: each folder is read once, however many of its
// names the drop holds. This serves every such source alike, where a format of one file
// manager's own that keeps the bytes (pcmanfm-qt's libfm/files) would serve that one alone.
class LossyNameMatch {
public:
    // Whether `path` holds a replacement mark, and so may be a name that lost its bytes.
    static bool mayHaveLostBytes(const MediaPath &path);
    // `name` as a source that decodes it as UTF-8 shows it, in UTF-8: each byte that is not part
    // of a well-formed sequence becomes one U+FFFD, as the toolkit (Qt 5 and 6 alike) and GLib
    // replace them.
    static QByteArray asDecodedText(QByteArrayView name);

    // The file `dropped` names: itself where it exists or holds no mark; otherwise each part of
    // the path with a mark replaced by its folder's one name that reads alike, where every such
    // part has one; otherwise `dropped` unchanged.
    MediaPath resolve(const MediaPath &dropped);

private:
    // What a folder's names with marks in their text read as.
    struct Folder {
        QHash<QByteArray, QByteArray> realByText; // the text to the name's bytes
        QSet<QByteArray> ambiguous;               // texts that several names read as
        QSet<QByteArray> literal;                 // names that hold the mark themselves
    };
    const Folder &folder(const QByteArray &path);

    QHash<QByteArray, Folder> m_folders;
};
