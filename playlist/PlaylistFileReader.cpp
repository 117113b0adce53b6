#include "playlist/PlaylistFileReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read a piece at a time: a playlist of hundreds of MiB costs no more memory than a short one.
constexpr qsizetype kPiece = 64 * 1024;
// The longest line kept: a name as a "file:" address, the system's longest path (4096 bytes)
// with every byte percent-encoded. Any longer line names nothing a path can be.
constexpr qsizetype kLongestLine = 3 * 4096 + 64;
// Playlists inside playlists, however many: a chain of thousands must not exhaust the thread's
// stack or its file descriptors.
constexpr int kDeepest = 16;

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

class OpenFile {
public:
    explicit OpenFile(const QByteArray &path)
        // Never blocking: a pipe named like a playlist would hold the reading thread for good.
        : m_fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    ~OpenFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool endsWithNoCase(QByteArrayView text, QByteArrayView end) {
    return text.size() >= end.size() &&
           qstrnicmp(text.data() + text.size() - end.size(), end.data(), end.size()) == 0;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView start) {
    return text.size() >= start.size() && qstrnicmp(text.data(), start.data(), start.size()) == 0;
}

// "scheme://…", as the engine tells an address from a name; "a:b.mp3" stays a name.
bool isAddress(QByteArrayView name) {
    if (name.isEmpty() || !std::isalpha(static_cast<unsigned char>(name.front()))) {
        return false;
    }
    for (qsizetype i = 1; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name.at(i));
        if (c == ':') {
            return name.sliced(i).startsWith("://");
        }
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

bool isBlank(QByteArrayView line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// The name a line holds, if any: every line but blank ones and comments in an .m3u; the value
// of "FileN=" in a .pls, whose other keys (titles, lengths, the count of entries) say nothing
// of which files to play.
std::optional<QByteArrayView> nameIn(QByteArrayView line, bool pls) {
    if (isBlank(line)) {
        return std::nullopt;
    }
    if (!pls) {
        return line.startsWith('#') ? std::nullopt : std::optional(line);
    }
    if (!startsWithNoCase(line, "file")) {
        return std::nullopt;
    }
    qsizetype at = 4;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line.at(at)))) {
        ++at;
    }
    if (at == 4 || at == line.size() || line.at(at) != '=') {
        return std::nullopt;
    }
    return line.sliced(at + 1);
}

} // namespace

PlaylistFileReader::PlaylistFileReader(Destination destination)
    : m_to(std::move(destination)) {}

bool PlaylistFileReader::isPlaylistName(QByteArrayView path) {
    return endsWithNoCase(path, ".m3u") || endsWithNoCase(path, ".m3u8") ||
           endsWithNoCase(path, ".pls");
}

qsizetype PlaylistFileReader::read(const MediaPath &playlist) {
    m_taken = 0;
    readFile(playlist.native(), 0);
    return m_taken;
}

void PlaylistFileReader::countUnreadable(const QByteArray &path) {
    if (m_tally.unreadable++ == 0) {
        m_tally.firstUnreadable = MediaPath::fromNative(path).fileName();
    }
}

bool PlaylistFileReader::readFile(const QByteArray &path, int depth) {
    const OpenFile file(path);
    if (file.fd() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            ++m_tally.missing;
        } else {
            countUnreadable(path);
        }
        return true;
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        ++m_tally.notFiles;
        return true;
    }
    const DirectoryListing::Identity identity{info.st_dev, info.st_ino};
    if (m_read.contains(identity)) {
        ++m_tally.nested; // itself, a loop, or one named twice: read once
        return true;
    }
    m_read.insert(identity);

    const QByteArray folder = path.left(path.lastIndexOf('/'));
    const Format format = endsWithNoCase(path, ".m3u8")  ? Format::M3u8
                          : endsWithNoCase(path, ".pls") ? Format::Pls
                                                         : Format::M3u;
    QByteArray piece(kPiece, Qt::Uninitialized);
    QByteArray line;
    bool cutOff = false; // the line went past the longest kept
    bool first = true;
    for (;;) {
        const ssize_t got = ::read(file.fd(), piece.data(), piece.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            countUnreadable(path);
            return true;
        }
        if (got == 0) {
            break;
        }
        QByteArrayView rest(piece.constData(), got);
        // Text has no NUL: this is no playlist (a song or a picture given its name, or text in
        // UTF-16); what it gave before stays.
        if (std::memchr(rest.data(), '\0', rest.size()) != nullptr) {
            countUnreadable(path);
            return true;
        }
        if (std::exchange(first, false) && rest.startsWith(kByteOrderMark)) {
            rest = rest.sliced(kByteOrderMark.size());
        }
        while (!rest.isEmpty()) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView part = end < 0 ? rest : rest.first(end);
            // What goes past the longest line is dropped; its start still tells a comment.
            const qsizetype kept = std::min(part.size(), kLongestLine - line.size());
            line.append(part.first(kept));
            cutOff = cutOff || kept < part.size();
            if (end < 0) {
                break;
            }
            rest = rest.sliced(end + 1);
            if (!readLine(line, std::exchange(cutOff, false), folder, format, depth)) {
                return false;
            }
        }
    }
    return line.isEmpty() && !cutOff ? !m_to.cancelled()
                                     : readLine(line, cutOff, folder, format, depth);
}

bool PlaylistFileReader::readLine(QByteArray &line, bool cutOff, const QByteArray &folder,
                                  Format format, int depth) {
    if (m_to.cancelled()) {
        return false;
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    const std::optional<QByteArrayView> name = nameIn(line, format == Format::Pls);
    bool goOn = true;
    if (name && cutOff) {
        ++m_tally.missing;
    } else if (name) {
        goOn = takeName(name->toByteArray(), folder, format, depth);
    }
    line.clear();
    return goOn;
}

bool PlaylistFileReader::takeName(const QByteArray &name, const QByteArray &folder, Format format,
                                  int depth) {
    if (!m_to.hasRoom()) {
        m_tally.cutShort = true;
        return false;
    }
    if (format == Format::M3u8 && !QUtf8StringView(name).isValidUtf8()) {
        ++m_tally.missing; // not the UTF-8 it says it is: it names no file as written
        return true;
    }
    QByteArray path;
    if (startsWithNoCase(name, "file:")) {
        path = MediaPath::fromLocalFileUri(name).native();
        if (path.startsWith("//")) {
            ++m_tally.remote; // "file://host/…" of another machine
            return true;
        }
    } else if (isAddress(name)) {
        ++m_tally.remote;
        return true;
    } else {
        path = name.startsWith('/') ? name : folder + '/' + name;
    }
    // "%00" decodes to a NUL, up to which the system would read another name.
    struct stat info {};
    if (path.isEmpty() || path.contains('\0') || ::stat(path.constData(), &info) != 0) {
        ++m_tally.missing;
        return true;
    }
    if (!S_ISREG(info.st_mode)) {
        ++m_tally.notFiles;
        return true;
    }
    if (isPlaylistName(path)) {
        if (depth + 1 > kDeepest) {
            ++m_tally.nested;
            return true;
        }
        return readFile(path, depth + 1);
    }
    m_to.take(MediaPath::fromNative(path));
    ++m_taken;
    return true;
}
