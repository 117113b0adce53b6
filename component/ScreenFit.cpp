#include "component/ScreenFit.h"

#include <algorithm>

namespace {

// Room left on the screen for the frame the window manager puts around the window, as long as
// the real frame is not known.
constexpr int kFrameAllowance = 40;

} // namespace

QSize fitPictureToScreen(QSize display, const QRect &available, QSize frame, int barHeight) {
    if (frame.width() <= 0 && frame.height() <= 0) {
        frame = QSize(kFrameAllowance, kFrameAllowance);
    }
    const QSize room(std::max(1, available.width() - frame.width()),
                     std::max(1, available.height() - frame.height() - barHeight));
    if (display.width() <= room.width() && display.height() <= room.height()) {
        return display;
    }
    return display.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
