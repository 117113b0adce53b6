#include "component/FullScreenBarWindow.h"

#include "platform/TaskbarHint.h"
#include "platform/WaylandFrames.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

// A tool window stays above the window it belongs to, full screen included, where the window
// manager places windows. A Wayland compositor places top-level windows itself (and under a
// full-screen one): there a popup of the window, placed relative to it, is what lies over it.
Qt::WindowType barWindowKind() {
    return wayland::isClient() ? Qt::ToolTip : Qt::Tool;
}

} // namespace

FullScreenBarWindow::FullScreenBarWindow(QWidget &component)
    // No frame, no focus, nothing in the task bar.
    : QWidget(&component, barWindowKind() | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_component(component) {
    setObjectName(QStringLiteral("FullScreenBar"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void FullScreenBarWindow::hold(QWidget &bar) {
    m_bar = &bar;
    bar.setParent(this);
    bar.show();
    placeOverBottomEdge();
}

void FullScreenBarWindow::giveBack(QWidget &bar) {
    hide();
    m_bar = nullptr;
    bar.setParent(&m_component);
    bar.show();
}

void FullScreenBarWindow::placeOverBottomEdge() {
    if (m_bar == nullptr) {
        return;
    }
    const int height = m_bar->height();
    const QPoint topLeft = m_component.mapToGlobal(QPoint(0, m_component.height() - height));
    setGeometry(QRect(topLeft, QSize(m_component.width(), height)));
    m_bar->setGeometry(rect());
}

void FullScreenBarWindow::showEvent(QShowEvent *event) {
    keepOutOfTaskbar(*this); // before the window is mapped, where the hint is read
    QWidget::showEvent(event);
}

// Typed or turned over the bar, it is meant for the player, as anywhere else on the screen.
void FullScreenBarWindow::keyPressEvent(QKeyEvent *event) {
    forward(event);
}

void FullScreenBarWindow::keyReleaseEvent(QKeyEvent *event) {
    forward(event);
}

void FullScreenBarWindow::wheelEvent(QWheelEvent *event) {
    forward(event);
}

void FullScreenBarWindow::forward(QEvent *event) {
    QCoreApplication::sendEvent(&m_component, event);
}
