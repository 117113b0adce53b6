/*
 * Finds the label by its object name, Message; a hidden window gives null too.
 */
#include "support/PlayerMessage.h"

#include <QLabel>

namespace testsupport {

QLabel *unplayableMessage(const QWidget &component) {
    auto *label = component.findChild<QLabel *>(QStringLiteral("Message"));
    return label != nullptr && label->isVisible() ? label : nullptr;
}

} // namespace testsupport
