#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class QWidget;

namespace testsupport {

// The desktop's file manager (pcmanfm-qt, another program) showing one folder, its entries
// found over AT-SPI as a screen reader finds them, and dragged from it through the X server
// as a person drags them. It has a configuration folder of its own, gvfs kept out of it.
class FileManagerWindow {
public:
    struct Entry {
        QString name; // as it shows it
        QPoint spot;  // its centre on the screen
    };

    explicit FileManagerWindow(const QByteArray &folder);
    // Ends it, and waits until its single-instance name on the session bus is gone: a file
    // manager started while it is still there would hand its folder over to this one and end.
    ~FileManagerWindow();

    // Once it shows `count` entries, all it shows; empty if they do not come up.
    QList<Entry> entries(int count);
    // Selects the entries at `spots` (a click on the first, Ctrl and a click on each other) and
    // drags them, from the first, onto the middle of `target`. True once the pointer moved.
    bool drag(const QList<QPoint> &spots, QWidget *target);

private:
    QTemporaryDir m_config;
    QProcess m_process;
};

} // namespace testsupport
