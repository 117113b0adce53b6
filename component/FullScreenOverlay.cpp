#include "component/FullScreenOverlay.h"

#include "component/FullScreenBarWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

FullScreenOverlay::FullScreenOverlay(QWidget &component, QWidget &bar)
    : QObject(&component)
    , m_component(component)
    , m_bar(bar)
    , m_name(new QLabel(&component))
    , m_barWindow(new FullScreenBarWindow(component)) {
    m_name->setObjectName(QStringLiteral("SoundOnlyName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    m_name->setFocusPolicy(Qt::NoFocus);
    m_name->setAutoFillBackground(true);
    QPalette dark = m_name->palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    m_name->setPalette(dark);
    QFont large = m_name->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    m_name->setFont(large);
    m_name->hide();

    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(restMs);
    connect(&m_restTimer, &QTimer::timeout, this, &FullScreenOverlay::rest);
}

void FullScreenOverlay::setActive(bool fullScreen) {
    if (m_active == fullScreen) {
        return;
    }
    m_active = fullScreen;
    if (fullScreen) {
        m_barWindow->hold(m_bar);
    } else if (m_component.window()->isHidden()) {
        // Full screen ended with the window hidden, maybe on its way to destruction: a widget
        // must not move into a window being torn down. Back into the component a moment later;
        // whatever goes with the component takes this call along.
        m_barWindow->hide();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_active) {
                    m_barWindow->giveBack(m_bar);
                }
            },
            Qt::QueuedConnection);
    } else {
        m_barWindow->giveBack(m_bar);
    }
    // Moves without a button reach only widgets that track the mouse: the component, the bar and
    // everything in them (the picture's container first of all).
    const auto inner = m_component.findChildren<QWidget *>();
    for (QWidget *widget : inner + QList<QWidget *>{&m_component}) {
        widget->setMouseTracking(fullScreen);
        if (fullScreen) {
            widget->installEventFilter(this);
        } else {
            widget->removeEventFilter(this);
        }
    }
    if (fullScreen) {
        rest();
    } else {
        m_restTimer.stop();
        m_component.unsetCursor();
        m_name->hide();
    }
}

void FullScreenOverlay::setSoundOnlyName(const QString &name) {
    m_name->setText(name);
    layout();
}

bool FullScreenOverlay::showsName() const {
    return m_active && !m_name->text().isEmpty();
}

void FullScreenOverlay::layout() {
    if (!m_active) {
        return;
    }
    m_name->setGeometry(m_component.rect());
    m_name->setVisible(showsName());
    if (m_barWindow->isVisible()) {
        m_barWindow->placeOverBottomEdge();
    }
    if (showsName()) {
        // Nothing to watch: the bar stays, as does the cursor.
        m_restTimer.stop();
        m_component.unsetCursor();
        showBar();
    }
}

bool FullScreenOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (m_active && event->type() == QEvent::MouseMove) {
        wake();
    }
    return QObject::eventFilter(watched, event);
}

void FullScreenOverlay::wake() {
    m_component.unsetCursor();
    m_restTimer.start();
    showBar();
}

void FullScreenOverlay::showBar() {
    // Placed each time: the full-screen window may have moved to another screen meanwhile.
    m_barWindow->placeOverBottomEdge();
    if (!m_barWindow->isVisible()) {
        m_barWindow->show();
        m_barWindow->raise();
    }
}

void FullScreenOverlay::rest() {
    layout();
    if (showsName() || m_bar.underMouse()) {
        return; // kept up while the pointer is on it
    }
    if (QApplication::activePopupWidget() != nullptr) {
        m_restTimer.start(); // the bar's menu is open over it
        return;
    }
    m_component.setCursor(Qt::BlankCursor);
    // Hidden, the window is unmapped: the picture under it costs nothing more per frame.
    m_barWindow->hide();
}
