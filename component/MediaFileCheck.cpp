#include "component/MediaFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString mediaFileProblem(const MediaPath &path) {
    // Only "/..." counts: QFileInfo would also take ":/..." (a Qt resource) as absolute, and
    // anything else could be a URL or be resolved against a directory we do not control.
    const QByteArray &native = path.native();
    if (!native.startsWith('/')) {
        return QStringLiteral("絶対パスではありません");
    }
    if (native.contains('\0')) { // the system would read the name only up to it
        return QStringLiteral("ファイルが見つかりません");
    }

    struct stat info {};
    if (::stat(native.constData(), &info) != 0) { // follows symbolic links
        return QStringLiteral("ファイルが見つかりません");
    }
    if (!S_ISREG(info.st_mode)) {
        return QStringLiteral("通常のファイルではありません");
    }
    // Opening is the real test: permission bits alone say nothing for root or under ACLs.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return QStringLiteral("読み取れません");
    }
    ::close(fd);
    if (info.st_size == 0) {
        return QStringLiteral("ファイルが空です");
    }
    return {};
}
