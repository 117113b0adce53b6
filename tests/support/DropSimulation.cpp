/*
 * Plays a whole desktop drop on one widget in-process, with dropFiles() turning paths into file
 * URLs for dropUrls().
 */
#include "support/DropSimulation.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace testsupport {

Qt::DropAction dropUrls(QWidget *target, const QList<QUrl> &urls, Qt::DropActions possible,
                        Qt::DropAction proposed) {
    // Both events only point to this data, so it must outlive the two synchronous sends.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    dropped.setDropAction(proposed);
    QCoreApplication::sendEvent(target, &dropped);
    // An event the target left unaccepted still carries the proposed action, so acceptance decides
    // first.
    return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
}

Qt::DropAction dropFiles(QWidget *target, const QStringList &paths) {
    QList<QUrl> urls;
    for (const QString &path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    return dropUrls(target, urls);
}

} // namespace testsupport
