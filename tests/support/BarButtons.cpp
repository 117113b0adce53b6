/*
 * The lookup goes by object name through all descendants, and gives null where no such button
 * exists.
 */
#include "support/BarButtons.h"

#include "component/ControlBar.h"

#include <QToolButton>

namespace testsupport {

QToolButton *playPauseButton(const QWidget &component) {
    return component.findChild<QToolButton *>(QStringLiteral("PlayPause"));
}

QToolButton *stopButton(const QWidget &component) {
    return component.findChild<QToolButton *>(QStringLiteral("Stop"));
}

} // namespace testsupport
