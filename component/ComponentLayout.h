#pragma once

#include "base/MediaPath.h"

#include <QSize>

#include <optional>

class ControlBar;
class FullScreenOverlay;
class FullScreenSwitch;
class QLabel;
class QWidget;

// The media component's own size and where its children go in it: the picture above the bar,
// or the "再生できません" message in the picture's place; in full screen the picture alone, the
// bar in the overlay's window. The size is the picture's display size (scaled down to a screen
// too small for it) with the bar below, never narrower than the bar alone.
class ComponentLayout {
public:
    // The bar alone, as for a sound file: every control whole, an hour's clock and a speed
    // shown in the menu's place included, with room left for the seek slider.
    static constexpr int barWidth = 300;

    // All of them are the component's or its children and outlive this object.
    ComponentLayout(QWidget &component, QLabel &message, ControlBar &bar,
                    FullScreenOverlay &overlay, const FullScreenSwitch &fullScreen,
                    QWidget &videoBox);

    QSize naturalSize() const { return m_naturalSize; }
    // The file cannot be played: its name and the reason take the picture's place.
    void showUnplayable(const MediaPath &path, const QString &reason);
    void hideMessage();
    // The size for a picture of that display size, or for sound only (none).
    void fitPicture(std::optional<QSize> display);
    // Places the children in the component's present size.
    void place();

private:
    QSize fitToScreen(QSize display) const;
    void setNaturalSize(QSize size);

    QWidget &m_component;
    QLabel &m_message;
    ControlBar &m_bar;
    FullScreenOverlay &m_overlay;
    const FullScreenSwitch &m_fullScreen;
    QWidget &m_videoBox;
    QSize m_naturalSize;
};
