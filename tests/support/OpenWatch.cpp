/*
 * Has the kernel queue an inotify event for each open in a directory; opened() drains that queue.
 */
#include "support/OpenWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport {

OpenWatch::OpenWatch(const QString &dir)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0) {
        m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_OPEN);
    }
}

OpenWatch::~OpenWatch() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QStringList OpenWatch::opened() {
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue gives -1 here and ends the loop.
        if (got <= 0) {
            return names;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            names.append(event->len > 0 ? QFile::decodeName(event->name)
                                        : QStringLiteral("(the directory)"));
            // Records vary in length: a 16-byte header with a name padded to 16 bytes moves on by
            // 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace testsupport
