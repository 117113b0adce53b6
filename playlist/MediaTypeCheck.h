#pragma once

#include <QByteArray>
#include <QMimeDatabase>

// Whether a file found in a dropped folder is audio or video, as the desktop's file manager
// judges it, by the shared MIME database: by its name, and by its first bytes where the name
// tells no type or several (a name without an extension, ".ts"). Playlists are text, though
// the database files some under audio, and stay out with covers, subtitles and the rest.
class MediaTypeCheck {
public:
    // `path` is the file's full path, `name` its last part; both as the file system has them.
    bool isMedia(const QByteArray &path, const QByteArray &name) const;

private:
    QMimeDatabase m_types;
};
