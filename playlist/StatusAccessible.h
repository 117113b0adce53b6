#pragma once

#include <QAccessibleWidget>
#include <QString>

class QLabel;

// Label1 as a screen reader sees it: a status bar named by the message it shows, or 状態 while
// it shows none. The widget's own accessible name stays empty on purpose: only then does
// QLabel::setText send the name-change event that announces each new message.
class StatusAccessible : public QAccessibleWidget {
public:
    // What the status line is called while it shows nothing, and its description.
    static const QString statusName;

    explicit StatusAccessible(QLabel *label);

    QString text(QAccessible::Text t) const override;
};
