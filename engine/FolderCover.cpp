/*
 * Looks through the song's own folder once and returns the path of the best-ranked cover name that
 * is a regular file. A song path without a slash, a folder that cannot be opened and a folder
 * without a match all give an empty result.
 */
#include "engine/FolderCover.h"

#include <QList>

#include <array>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Where a name ranks among the cover names (lower first); -1 for any other name.
int coverRank(const QByteArray &name) {
    static constexpr std::array kStems{"cover", "folder", "front"};
    static constexpr std::array kExtensions{".jpg", ".png"};
    const QByteArray lower = name.toLower();
    for (std::size_t stem = 0; stem < kStems.size(); ++stem) {
        for (std::size_t extension = 0; extension < kExtensions.size(); ++extension) {
            if (lower == QByteArray(kStems[stem]) + kExtensions[extension]) {
                // Stem outweighs extension: "Folder.PNG" gives 1 * 2 + 1 = 3, behind "cover.png"
                // at 1.
                return static_cast<int>(stem * kExtensions.size() + extension);
            }
        }
    }
    return -1;
}

} // namespace

QByteArray coverBeside(const MediaPath &song) {
    const QByteArray &path = song.native();
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {};
    }
    const QByteArray folder = path.left(slash + 1);
    DIR *dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return {};
    }
    int bestRank = -1;
    QByteArray best;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const int rank = coverRank(name);
        // An equal rank, as "Cover.jpg" beside "cover.jpg", keeps the one read first.
        if (rank < 0 || (bestRank >= 0 && rank >= bestRank)) {
            continue;
        }
        struct stat info {};
        // Ranked only once it proves a regular file, so a directory named "cover.jpg" cannot hide
        // "folder.jpg".
        if (::stat((folder + name).constData(), &info) == 0 && S_ISREG(info.st_mode)) {
            bestRank = rank;
            best = folder + name;
        }
    }
    ::closedir(dir);
    return best;
}
