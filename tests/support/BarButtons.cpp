#include "support/BarButtons.h"

#include "player/ControlBar.h"

#include <QToolButton>

namespace testsupport {

QToolButton *playPauseButton(const QWidget &component) {
    const auto *bar = component.findChild<ControlBar *>();
    return bar != nullptr ? bar->findChild<QToolButton *>() : nullptr;
}

QToolButton *stopButton(const QWidget &component) {
    const auto buttons = component.findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->toolTip() == QStringLiteral("停止")) {
            return button;
        }
    }
    return nullptr;
}

} // namespace testsupport
