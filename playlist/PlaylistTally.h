#pragma once

#include <QString>

// What the playlists of one drop named and the list did not get, and why: Label1's words for
// it. Counted by `PlaylistFileReader`, added up over the drop by the folder scan.
struct PlaylistTally {
    qsizetype remote = 0;     // addresses of other machines: nothing is ever fetched
    qsizetype missing = 0;    // names of nothing, or of nothing a name can be
    qsizetype notFiles = 0;   // folders, devices and the like
    qsizetype nested = 0;     // playlists named again (the list itself, a loop) or too deep
    qsizetype unreadable = 0; // playlists that cannot be read as one (binary, no permission)
    QString firstUnreadable;  // the first of them, by its file name
    bool cutShort = false;    // the list's room ran out before a playlist's end

    void add(const PlaylistTally &other);
    bool isEmpty() const;
    // What Label1 says of it, the room aside (the list's limit has words of its own); empty
    // when nothing was left out.
    QString message() const;
};
