/*
 * Reads folders through the POSIX calls directly, so names stay the bytes the system gave.
 * entries() takes an entry's kind from the directory record where that settles it and falls back
 * on kindOf() for links and unknown types; folderNames() filters its result. Nothing is cached:
 * each call asks the file system afresh.
 */
#include "base/DirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

DirectoryListing::Kind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return DirectoryListing::Kind::File;
    }
    return S_ISDIR(mode) ? DirectoryListing::Kind::Folder : DirectoryListing::Kind::Other;
}

} // namespace

QList<DirectoryListing::Entry> DirectoryListing::entries(const QByteArray &folder) {
    QList<Entry> found;
    DIR *dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return found;
    }
    // "/srv" becomes "/srv/", while the root "/" stays as it is.
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        Kind kind = Kind::Other;
        switch (entry->d_type) {
        case DT_REG:
            kind = Kind::File;
            break;
        case DT_DIR:
            kind = Kind::Folder;
            break;
        case DT_LNK:
        case DT_UNKNOWN: // some file systems never say: asked of the entry itself
            // stat() follows the link: one to a folder gives Folder, a dangling one Other, and
            // both are still listed.
            kind = kindOf(prefix + name);
            break;
        default:
            break;
        }
        found.append({name, kind});
    }
    ::closedir(dir);
    return found;
}

QSet<QByteArray> DirectoryListing::folderNames(const QByteArray &folder) {
    QSet<QByteArray> names;
    // The list belongs to this loop alone, so names can be moved out of it.
    for (Entry &entry : entries(folder)) {
        if (entry.kind == Kind::Folder) {
            names.insert(std::move(entry.name));
        }
    }
    return names;
}

QList<QByteArray> DirectoryListing::names(const QByteArray &folder) {
    QList<QByteArray> found;
    DIR *dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        // The same answer as for an empty folder.
        return found;
    }
    while (const dirent *entry = ::readdir(dir)) {
        QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            found.append(std::move(name));
        }
    }
    ::closedir(dir);
    return found;
}

bool DirectoryListing::exists(const QByteArray &path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

DirectoryListing::Kind DirectoryListing::kindOf(const QByteArray &path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 ? kindOfMode(info.st_mode) : Kind::Other;
}

std::optional<DirectoryListing::Identity> DirectoryListing::identity(const QByteArray &folder) {
    struct stat info {};
    if (::stat(folder.constData(), &info) != 0) {
        return std::nullopt;
    }
    // Both numbers are needed: an inode number is unique only within its device.
    return Identity{info.st_dev, info.st_ino};
}
