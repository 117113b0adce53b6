#include "engine/FolderCover.h"

#include <QList>

#include <array>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Where a name ranks among the cover names (lower first); -1 for any other name. Compared in
// place: every name of the song's folder passes here at each load, and a copy of each cost a
// folder of a few hundred files some 0.4 ms a song.
int coverRank(const char *name) {
    static constexpr std::array<std::string_view, 3> kStems{"cover", "folder", "front"};
    static constexpr std::array<std::string_view, 2> kExtensions{".jpg", ".png"};
    const std::size_t length = std::strlen(name);
    for (std::size_t stem = 0; stem < kStems.size(); ++stem) {
        const std::string_view stemText = kStems[stem];
        if (length != stemText.size() + 4 ||
            qstrnicmp(name, stemText.data(), stemText.size()) != 0) {
            continue;
        }
        for (std::size_t extension = 0; extension < kExtensions.size(); ++extension) {
            if (qstricmp(name + stemText.size(), kExtensions[extension].data()) == 0) {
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
        const int rank = coverRank(entry->d_name);
        if (rank < 0 || (bestRank >= 0 && rank >= bestRank)) {
            continue;
        }
        const QByteArray name(entry->d_name);
        struct stat info {};
        if (::stat((folder + name).constData(), &info) == 0 && S_ISREG(info.st_mode)) {
            bestRank = rank;
            best = folder + name;
        }
    }
    ::closedir(dir);
    return best;
}
