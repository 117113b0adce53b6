#include "player/MediaFileCheck.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString mediaFileProblem(const QString &path) {
    // Only "/..." counts: QFileInfo would also take ":/..." (a Qt resource) as absolute, and
    // anything else could be a URL or be resolved against a directory we do not control.
    if (!path.startsWith(QLatin1Char('/'))) {
        return QStringLiteral("絶対パスではありません");
    }
    if (path.contains(QChar(u'\0'))) {
        return QStringLiteral("ファイルが見つかりません");
    }
    const QByteArray native = QFile::encodeName(path);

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
