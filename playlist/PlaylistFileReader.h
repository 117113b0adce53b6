#pragma once

#include "base/DirectoryListing.h"
#include "base/MediaPath.h"
#include "playlist/PlaylistTally.h"

#include <QByteArrayView>
#include <QSet>

#include <functional>

// The local files a playlist (.m3u, .m3u8, .pls) stands for, in its order. Names relative to the
// playlist's own folder, "file:" addresses decoded to the bytes they name; an .m3u's and a
// .pls's names are the bytes they are, an .m3u8's UTF-8. Addresses of other machines, names of
// nothing, folders and playlists named again are left out and counted (`tally`); a playlist it
// names is read in its place, each one once, so a loop ends. Nothing is fetched. Read a piece
// at a time, so a file of any size costs the same memory, and only while the list has room.
class PlaylistFileReader {
public:
    struct Destination {
        std::function<bool()> cancelled;
        std::function<bool()> hasRoom; // whether the list takes one more
        std::function<void(const MediaPath &)> take;
    };

    explicit PlaylistFileReader(Destination destination);

    // By its name alone, as the desktop tells a playlist; `path` as the file system has it.
    static bool isPlaylistName(QByteArrayView path);

    // Reads `playlist` and the playlists it names; how many files were handed over.
    qsizetype read(const MediaPath &playlist);
    const PlaylistTally &tally() const { return m_tally; }

private:
    enum class Format { M3u, M3u8, Pls };

    // Each returns false once everything stops: cancelled, or no more room.
    bool readFile(const QByteArray &path, int depth);
    bool readLine(QByteArray &line, bool cutOff, const QByteArray &folder, Format format,
                  int depth);
    bool takeName(const QByteArray &name, const QByteArray &folder, Format format, int depth);
    void countUnreadable(const QByteArray &path);

    Destination m_to;
    PlaylistTally m_tally;
    QSet<DirectoryListing::Identity> m_read;
    qsizetype m_taken = 0;
};
