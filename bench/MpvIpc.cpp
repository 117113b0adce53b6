/*
 * Talks to mpv over a Unix socket, one JSON object to a line. A connection must be made before
 * commands are sent; replies and events are then gathered by calling the read method repeatedly,
 * which returns at once with whatever has arrived. The start of an unfinished line is kept in
 * m_pending for the next call.
 */
#include "MpvIpc.h"

#include <QJsonDocument>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bench {

MpvIpc::~MpvIpc() {
    if (m_socket >= 0) {
        close(m_socket);
    }
}

bool MpvIpc::connect(const std::string &path, Ns timeout) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is copied with its terminating zero, so one exactly as long as the array is refused
    // too.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Ns until = now() + timeout;
    // Connecting fails until the player has made its socket and listens on it, so each try takes a
    // new descriptor, 10 ms after the last.
    while (now() < until) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            m_socket = fd;
            return true;
        }
        close(fd);
        napMicroseconds(10'000);
    }
    return false;
}

void MpvIpc::send(const QJsonArray &command, int requestId) {
    QJsonObject message{{QStringLiteral("command"), command}};
    // Id 0 leaves the field out; a caller that wants to recognise the reply passes another number.
    if (requestId != 0) {
        message.insert(QStringLiteral("request_id"), requestId);
    }
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    // The socket is non-blocking for reading; commands are small and the player reads them
    // at once, so a short write only needs another go.
    for (qsizetype sent = 0; sent < line.size();) {
        const ssize_t n =
            write(m_socket, line.constData() + sent, static_cast<std::size_t>(line.size() - sent));
        if (n > 0) {
            sent += n;
        } else {
            napMicroseconds(200);
        }
    }
}

std::vector<MpvIpc::Message> MpvIpc::read() {
    std::vector<Message> messages;
    if (m_socket < 0) {
        return messages;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(m_socket, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
    // The whole batch gets one stamp, the time of reading: a message may have arrived earlier, by
    // up to the gap between calls.
    const Ns at = now();
    for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
        const QByteArray line = QByteArray::fromStdString(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject()) {
            messages.push_back({at, document.object()});
        }
    }
    return messages;
}

// Replies to commands carry no "event" key and give an empty string.
QString eventName(const QJsonObject &message) {
    return message.value(QStringLiteral("event")).toString();
}

} // namespace bench
