#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace testsupport {

// A temporary folder for trees whose names are any bytes (not UTF-8) and whose folders may be
// left unreadable: removed with the system's own calls, as the toolkit's removal reads names as
// text and cannot reach them.
class ByteNamedFolder {
public:
    ByteNamedFolder();
    ~ByteNamedFolder();
    ByteNamedFolder(const ByteNamedFolder &) = delete;
    ByteNamedFolder &operator=(const ByteNamedFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The folder's path, as bytes.
    const QByteArray &root() const { return m_root; }

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
};

} // namespace testsupport
