#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace testsupport {

// A drop from the desktop on `target`, delivered the way the toolkit delivers it (enter, then
// drop, both offering `possible` and proposing `proposed`); returns the action acknowledged.
Qt::DropAction dropUrls(QWidget *target, const QList<QUrl> &urls,
                        Qt::DropActions possible = Qt::CopyAction,
                        Qt::DropAction proposed = Qt::CopyAction);

// The same with local files.
Qt::DropAction dropFiles(QWidget *target, const QStringList &paths);

} // namespace testsupport
