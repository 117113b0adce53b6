#include "engine/SideSubtitles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool hasSubtitleExtension(const QByteArray &name) {
    static constexpr std::array kExtensions{".srt", ".ass", ".ssa", ".vtt"};
    return std::any_of(kExtensions.begin(), kExtensions.end(), [&name](const char *extension) {
        return name.size() > 4 && qstricmp(name.right(4).constData(), extension) == 0;
    });
}

// One option value, read by the engine as bytes of the given length, whatever they are.
QByteArray counted(const QByteArray &value) {
    return '%' + QByteArray::number(value.size()) + '%' + value;
}

// The program speaks Japanese: a Japanese file first, then one with no language in its name,
// then the others.
int preference(const QByteArray &name, qsizetype prefixLength) {
    // "film.srt": the extension's dot is the one after the film's name, and there is no tag.
    const qsizetype length = std::max<qsizetype>(0, name.size() - prefixLength - 4);
    const QByteArray tag = name.mid(prefixLength, length).toLower();
    if (tag == "ja" || tag == "jpn" || tag == "jp") {
        return 0;
    }
    return tag.isEmpty() ? 1 : 2;
}

} // namespace

QList<QByteArray> subtitlesBeside(const MediaPath &film) {
    const QByteArray &path = film.native();
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {};
    }
    const QByteArray folder = path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray prefix = (dot > 0 ? name.left(dot) : name) + '.';

    QList<std::pair<int, QByteArray>> found;
    DIR *dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return {};
    }
    while (const dirent *entry = ::readdir(dir)) {
        // Most names in a large folder are turned away here, before any copy is made.
        if (std::strncmp(entry->d_name, prefix.constData(), prefix.size()) != 0) {
            continue;
        }
        const QByteArray candidate(entry->d_name);
        if (candidate == name || !hasSubtitleExtension(candidate)) {
            continue;
        }
        const QByteArray full = folder + candidate;
        struct stat info {};
        if (::stat(full.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
            found.append({preference(candidate, prefix.size()), full});
        }
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    QList<QByteArray> paths;
    for (const auto &[rank, full] : found) {
        paths.append(full);
    }
    return paths;
}

QByteArray loadOptions(const QList<QByteArray> &subtitles) {
    // A track chosen for the last file (the engine keeps a choice made during playback) must not
    // decide for this one: each file starts with its own default sound and subtitles.
    QByteArray options = "aid=auto,sid=auto";
    if (subtitles.isEmpty()) {
        return options;
    }
    // A list of paths split at ':', where "\:" stands for a ':' of the path itself.
    QByteArray list;
    for (const QByteArray &subtitle : subtitles) {
        if (!list.isEmpty()) {
            list += ':';
        }
        list += QByteArray(subtitle).replace(":", "\\:");
    }
    return options + ",sub-files=" + counted(list);
}
