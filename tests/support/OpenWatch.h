#pragma once

#include <QStringList>

namespace testsupport {

// Counts the files opened in one directory (not below it) while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const QString &dir);
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // The names opened since the last call.
    QStringList opened();

private:
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace testsupport
