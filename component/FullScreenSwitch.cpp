#include "component/FullScreenSwitch.h"

#include "base/Logging.h"
#include "component/FullScreenOverlay.h"
#include "platform/X11Window.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {
// A window manager that keeps refusing is not asked forever.
constexpr int kFurtherAsks = 3;
} // namespace

FullScreenSwitch::FullScreenSwitch(QWidget &component, FullScreenOverlay &overlay, Hooks hooks)
    : QObject(&component)
    , m_component(component)
    , m_overlay(overlay)
    , m_hooks(std::move(hooks)) {}

FullScreenSwitch::~FullScreenSwitch() {
    stopAwaitingMap();
    stopWatchingHandle();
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
    m_granted = false;
    m_asksLeft = kFurtherAsks;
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
    const bool awaitMap = top->isVisible() && handle != nullptr && !handle->isExposed();
    if (!awaitMap) {
        top->showFullScreen(); // a hidden window is made and shown here
    }
    m_handle = top->windowHandle();
    if (m_handle != nullptr) {
        m_handle->installEventFilter(this);
    }
    if (awaitMap) {
        m_awaitedMap = handle;
    }
}

void FullScreenSwitch::stopAwaitingMap() {
    m_awaitedMap = nullptr;
}

void FullScreenSwitch::stopWatchingHandle() {
    if (m_handle != nullptr) {
        m_handle->removeEventFilter(this);
        m_handle = nullptr;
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
    stopWatchingHandle();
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

void FullScreenSwitch::windowSystemStateChanged() {
    if (m_handle->windowStates().testFlag(Qt::WindowFullScreen)) {
        m_granted = true;
        return;
    }
    if (m_granted || m_asksLeft == 0) {
        leave(); // left by the window manager, or refused by it
        return;
    }
    --m_asksLeft;
    qCDebug(lcDesktop) << "full screen not applied yet: asked again";
    // Not from inside the toolkit's handling of the state it has just read.
    QMetaObject::invokeMethod(this, &FullScreenSwitch::askAgain, Qt::QueuedConnection);
}

void FullScreenSwitch::windowMovedOrResized() {
    // The window manager's geometry arrives in order, unlike its states: the screen's area means
    // it applied the request, and another place after that, with the state gone from the server,
    // that it left it.
    const QScreen *screen = m_window->screen();
    if (screen != nullptr && m_window->geometry() == screen->geometry()) {
        m_granted = true;
    } else if (m_granted && m_handle != nullptr && serverFullScreen(*m_handle) == false) {
        leave();
    }
}

void FullScreenSwitch::askAgain() {
    if (m_on && m_window != nullptr && m_awaitedMap == nullptr && m_window->isVisible() &&
        !m_window->windowState().testFlag(Qt::WindowFullScreen)) {
        m_window->showFullScreen();
    }
}

bool FullScreenSwitch::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_awaitedMap && event->type() == QEvent::Expose && m_awaitedMap->isExposed()) {
        stopAwaitingMap();
        if (m_on && m_window != nullptr) {
            m_window->showFullScreen();
        }
    }
    // The window system's word, which the window's own state hides where it equals the request.
    if (m_on && watched == m_handle && event->type() == QEvent::WindowStateChange &&
        event->spontaneous()) {
        windowSystemStateChanged();
    }
    if (m_on && watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            // The window's own size, not the event's: the event may tell a size already passed.
            m_component.setGeometry(m_window->rect());
            if (event->spontaneous()) {
                windowMovedOrResized();
            }
            break;
        case QEvent::Move:
            if (event->spontaneous()) {
                windowMovedOrResized();
            }
            break;
        case QEvent::Hide:
            leave();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
