/*
 * Runs the bar, the cursor and a name label over a component in full screen. setActive() puts
 * mouse tracking and an event filter on the component and its descendants; a mouse move then
 * reaches wake(), which shows bar and cursor and restarts a single-shot timer, and when that runs
 * out rest() hides both. A non-empty name suspends the hiding, as layout() stops the timer and
 * keeps them up. Leaving full screen undoes all this and shows the bar.
 */
#include "player/FullScreenOverlay.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

FullScreenOverlay::FullScreenOverlay(QWidget &component, QWidget &bar)
    : QObject(&component)
    , m_component(component)
    , m_bar(bar)
    , m_name(new QLabel(&component)) {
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
    // Moves without a button reach only widgets that track the mouse: the component, the bar and
    // everything in them (the picture's container first of all).
    const auto inner = m_component.findChildren<QWidget *>();
    // The widgets are collected at each switch, so one added during full screen is not watched
    // until the next.
    for (QWidget *widget : inner + QList<QWidget *>{&m_component}) {
        widget->setMouseTracking(fullScreen);
        if (fullScreen) {
            widget->installEventFilter(this);
        } else {
            widget->removeEventFilter(this);
        }
    }
    if (fullScreen) {
        // Needs m_active set already, since layout() returns early without it.
        rest();
    } else {
        m_restTimer.stop();
        m_component.unsetCursor();
        m_name->hide();
        m_bar.show();
    }
}

void FullScreenOverlay::setSoundOnlyName(const QString &name) {
    m_name->setText(name);
    layout();
}

bool FullScreenOverlay::showsName() const {
    return m_active && !m_name->text().isEmpty();
}

bool FullScreenOverlay::barShown() const {
    return m_active && !m_bar.isHidden();
}

void FullScreenOverlay::layout() {
    if (!m_active) {
        return;
    }
    const QRect area = m_component.rect();
    // QRect::bottom() is the last row inside, hence the + 1: a component 600 high with a bar of 40
    // puts the bar at 599 + 1 - 40 = 560.
    m_bar.setGeometry(area.left(), area.bottom() + 1 - m_bar.height(), area.width(),
                      m_bar.height());
    m_name->setGeometry(area);
    m_name->setVisible(showsName());
    if (showsName()) {
        // Nothing to watch: the bar stays, as does the cursor.
        m_restTimer.stop();
        m_component.unsetCursor();
        m_bar.show();
    }
    m_bar.raise();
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
    if (m_bar.isHidden()) {
        m_bar.show();
        m_bar.raise();
        Q_EMIT barShownChanged();
    }
}

void FullScreenOverlay::rest() {
    layout();
    // The timer is not restarted here; the next mouse move does that through wake().
    if (showsName() || m_bar.underMouse()) {
        return; // kept up while the pointer is on it
    }
    m_component.setCursor(Qt::BlankCursor);
    if (!m_bar.isHidden()) {
        m_bar.hide();
        Q_EMIT barShownChanged();
    }
}
