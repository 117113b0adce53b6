#include "component/ComponentLayout.h"

#include "component/ControlBar.h"
#include "component/FullScreenOverlay.h"
#include "component/FullScreenSwitch.h"
#include "component/ScreenFit.h"

#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

ComponentLayout::ComponentLayout(QWidget &component, QLabel &message, ControlBar &bar,
                                 FullScreenOverlay &overlay, const FullScreenSwitch &fullScreen,
                                 QWidget &videoBox)
    : m_component(component)
    , m_message(message)
    , m_bar(bar)
    , m_overlay(overlay)
    , m_fullScreen(fullScreen)
    , m_videoBox(videoBox)
    , m_naturalSize(barWidth, ControlBar::BarHeight) {
    m_message.setObjectName(QStringLiteral("Message"));
    m_message.setTextFormat(Qt::PlainText);
    m_message.setAlignment(Qt::AlignCenter);
    m_message.setMargin(6);
    m_message.setAutoFillBackground(true);
    m_message.setFocusPolicy(Qt::NoFocus);
    m_message.hide();
}

void ComponentLayout::showUnplayable(const MediaPath &path, const QString &reason) {
    QString name = path.fileName();
    if (name.isEmpty()) {
        name = path.text();
    }
    const int textWidth = barWidth - 2 * m_message.margin();
    name = m_message.fontMetrics().elidedText(name, Qt::ElideMiddle, textWidth);
    m_message.setText(QStringLiteral("再生できません\n%1\n%2").arg(name, reason));
    // A tooltip that merely looks like markup is read as markup: given as such, with the name
    // escaped in it.
    m_message.setToolTip(Qt::convertFromPlainText(path.text(), Qt::WhiteSpaceNoWrap));
    m_message.show();
    m_message.raise();
    setNaturalSize(QSize(barWidth, m_message.sizeHint().height() + ControlBar::BarHeight));
}

void ComponentLayout::hideMessage() {
    m_message.hide();
}

void ComponentLayout::fitPicture(std::optional<QSize> display) {
    if (display) {
        // Never narrower than the bar, so that all of it shows: a smaller picture is centred on
        // black (the engine puts it in the middle of the wider area).
        const QSize picture = fitToScreen(*display);
        setNaturalSize(
            QSize(std::max(picture.width(), barWidth), picture.height() + ControlBar::BarHeight));
    } else {
        setNaturalSize(QSize(barWidth, ControlBar::BarHeight));
    }
}

QSize ComponentLayout::fitToScreen(QSize display) const {
    const QScreen *where = m_component.screen();
    if (where == nullptr) {
        return display;
    }
    const QWidget *top = m_component.window();
    return fitPictureToScreen(display, where->availableGeometry(),
                              top->geometry().top() - top->frameGeometry().top(),
                              ControlBar::BarHeight);
}

void ComponentLayout::setNaturalSize(QSize size) {
    m_naturalSize = size;
    m_component.updateGeometry();
    if (!m_fullScreen.isOn()) {
        m_component.resize(size);
    }
    place();
}

void ComponentLayout::place() {
    // In full screen the bar comes and goes over the picture, in a window of its own; the
    // picture keeps the whole area either way.
    const bool fullScreen = m_fullScreen.isOn();
    const int width = m_component.width();
    const int height = m_component.height();
    const int barTop = fullScreen ? height : std::max(0, height - ControlBar::BarHeight);
    if (!fullScreen) {
        m_bar.setGeometry(0, barTop, width, ControlBar::BarHeight);
        m_bar.show();
    }
    m_overlay.layout();
    const QRect above(0, 0, width, barTop);
    m_message.setGeometry(above.isEmpty() ? m_component.rect() : above);
    // The video's native window is drawn over every sibling it overlaps: it shows only where it
    // has room of its own and no message (or a sound file's name) stands in its place.
    if (above.isEmpty() || !m_message.isHidden() || m_overlay.showsName()) {
        m_videoBox.hide();
    } else {
        m_videoBox.setGeometry(above);
        m_videoBox.show();
    }
}
