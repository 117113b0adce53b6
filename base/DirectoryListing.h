#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <optional>
#include <sys/types.h>

// One folder's entries as the file system names them: bytes, which need not be UTF-8 (the
// toolkit's directory classes decode names to text and lose such bytes). "." and ".." are left
// out; what an entry is, is told with symbolic links followed.
class DirectoryListing {
public:
    enum class Kind { File, Folder, Other };
    struct Entry {
        QByteArray name;
        Kind kind = Kind::Other;
    };
    // Where a folder is on the disk, whatever path led to it.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // Empty where the folder cannot be read.
    static QList<Entry> entries(const QByteArray &folder);
    static Kind kindOf(const QByteArray &path);
    // Whether anything has that name, a dangling symbolic link included.
    static bool exists(const QByteArray &path);
    // The names alone, nothing asked of each entry: quick for a folder of thousands.
    static QList<QByteArray> names(const QByteArray &folder);
    // The names in `folder` that are folders (links to folders included). One read of the
    // folder answers for many names in it, where asking for each name in turn would cost a
    // lookup of the whole path each.
    static QSet<QByteArray> folderNames(const QByteArray &folder);
    static std::optional<Identity> identity(const QByteArray &folder);
};

inline size_t qHash(const DirectoryListing::Identity &id, size_t seed = 0) noexcept {
    return qHashMulti(seed, id.device, id.inode);
}
