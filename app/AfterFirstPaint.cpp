#include "app/AfterFirstPaint.h"

#include <QEvent>
#include <QWidget>

AfterFirstPaint::AfterFirstPaint(QWidget &window, std::function<void()> step)
    : m_window(window)
    , m_step(std::move(step)) {
    m_window.installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_window && event->type() == QEvent::Paint) {
        m_window.removeEventFilter(this);
        // Queued: the paint, and the flush of the window's pixels that follows it, go first.
        QMetaObject::invokeMethod(
            this, [this] { m_step(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
