#include "support/PlayerMessage.h"

#include <QLabel>

namespace testsupport {

QLabel *unplayableMessage(const QWidget &component) {
    const auto labels = component.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->isVisible() && label->text().startsWith(QStringLiteral("再生できません"))) {
            return label;
        }
    }
    return nullptr;
}

} // namespace testsupport
