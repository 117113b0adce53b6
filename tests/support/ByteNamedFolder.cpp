/*
 * Holds a temporary folder and deletes its tree through child processes when destroyed.
 */
#include "support/ByteNamedFolder.h"

#include <QFile>
#include <QProcess>

namespace testsupport {

ByteNamedFolder::ByteNamedFolder()
    : m_root(QFile::encodeName(m_dir.path())) {}

ByteNamedFolder::~ByteNamedFolder() {
    if (!m_dir.isValid()) {
        return;
    }
    // rm cannot empty a folder that lacks write and search permission, so the rights come back
    // first.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+rwx"), m_dir.path()});
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_dir.path()});
}

} // namespace testsupport
