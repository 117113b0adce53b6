#include "component/ScreenFit.h"

#include <algorithm>

namespace {

// Room left on the screen for the title bar the window manager puts above the window, as long
// as the real frame is not known.
constexpr int kTitleAllowance = 40;

// START within [areaStart, areaStart + areaLength - length], or areaStart where that is empty.
int clampInto(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

QSize fitPictureToScreen(QSize display, const QRect &available, int titleBar, int barHeight) {
    const int title = titleBar > 0 ? titleBar : kTitleAllowance;
    const QSize room(std::max(1, available.width()),
                     std::max(1, available.height() - title - barHeight));
    if (display.width() <= room.width() && display.height() <= room.height()) {
        return display;
    }
    return display.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QPoint placeOnScreen(const QRect &frame, const QRect &client, const QRect &available) {
    int x = clampInto(frame.x(), frame.width(), available.x(), available.width());
    if (frame.width() > available.width() && client.width() <= available.width()) {
        const int border = client.x() - frame.x();
        x = clampInto(client.x(), client.width(), available.x(), available.width()) - border;
    }
    const int y = clampInto(frame.y(), frame.height(), available.y(), available.height());
    return {x, y};
}
