/*
 * Answers a screen reader's request for the label's name with its current text, read afresh each
 * time.
 */
#include "playlist/StatusAccessible.h"

#include <QLabel>

const QString StatusAccessible::statusName = QStringLiteral("状態");

StatusAccessible::StatusAccessible(QLabel *label)
    : QAccessibleWidget(label, QAccessible::StatusBar) {}

QString StatusAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        // The cast holds because the constructor takes only a QLabel.
        const QString shown = static_cast<const QLabel *>(widget())->text();
        return shown.isEmpty() ? statusName : shown;
    }
    return QAccessibleWidget::text(t);
}
