#include "component/FullScreenSwitch.h"

#include "base/Logging.h"
#include "component/FullScreenOverlay.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

FullScreenSwitch::FullScreenSwitch(QWidget &component, FullScreenOverlay &overlay, Hooks hooks)
    : QObject(&component)
    , m_component(component)
    , m_overlay(overlay)
    , m_hooks(std::move(hooks)) {}

FullScreenSwitch::~FullScreenSwitch() {
    stopAwaitingMap();
    if (m_window != nullptr && m_window != &m_component) {
        m_window->removeEventFilter(this);
    }
}

void FullScreenSwitch::setWanted(bool on) {
    m_wanted = on;
    if (!on) {
        leave();
    }
}

void FullScreenSwitch::enterIfWanted() {
    if (!m_wanted || m_on) {
        return;
    }
    QWidget *top = m_component.window();
    qCDebug(lcDesktop) << "full screen";
    m_on = true;
    m_window = top;
    m_normalPos = m_component.pos();
    // The player window is fixed-size; the constraints would keep it from filling the screen.
    top->setMinimumSize(0, 0);
    top->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (top != &m_component) {
        top->installEventFilter(this);
        m_component.raise();
        m_component.setGeometry(top->rect());
    }
    m_overlay.setActive(true);
    m_hooks.relayout();
    // The window itself goes full screen: the video's native window stays where it is and only
    // grows with the component. A window just shown is asked once the window manager has mapped
    // it: asked before, the request can be lost, read before the toolkit writes it, and the
    // window stays framed at the screen's size.
    QWindow *handle = top->windowHandle();
    if (top->isVisible() && handle != nullptr && !handle->isExposed()) {
        m_awaitedMap = handle;
        handle->installEventFilter(this);
        return;
    }
    top->showFullScreen();
}

void FullScreenSwitch::stopAwaitingMap() {
    if (m_awaitedMap != nullptr) {
        m_awaitedMap->removeEventFilter(this);
        m_awaitedMap = nullptr;
    }
}

void FullScreenSwitch::leave() {
    m_wanted = false;
    if (!m_on) {
        return;
    }
    qCDebug(lcDesktop) << "back from full screen";
    m_on = false;
    stopAwaitingMap();
    QWidget *top = std::exchange(m_window, nullptr);
    if (top != nullptr && top != &m_component) {
        top->removeEventFilter(this);
    }
    // Back to the normal size before the window leaves full screen: the window fits itself to
    // the component as its state changes.
    if (top != &m_component) {
        m_component.move(m_normalPos);
    }
    m_overlay.setActive(false);
    m_component.resize(m_hooks.normalSize());
    m_hooks.relayout();
    if (top != nullptr) {
        if (top->isVisible()) {
            top->showNormal();
        } else {
            top->setWindowState(top->windowState() & ~Qt::WindowFullScreen);
        }
    }
}

bool FullScreenSwitch::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_awaitedMap && event->type() == QEvent::Expose && m_awaitedMap->isExposed()) {
        stopAwaitingMap();
        if (m_on && m_window != nullptr) {
            m_window->showFullScreen();
        }
    }
    if (m_on && watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            m_component.setGeometry(
                QRect(QPoint(0, 0), static_cast<QResizeEvent *>(event)->size()));
            break;
        case QEvent::Hide:
            leave();
            break;
        case QEvent::WindowStateChange:
            if (!m_window->windowState().testFlag(Qt::WindowFullScreen)) {
                leave(); // left by the window manager
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
