#pragma once

#include <QRect>
#include <QSize>

// The picture's size in the player window: the video's display size where it fits the screen's
// available area beside the window manager's frame and the control bar; where it does not,
// scaled down into that room, its aspect ratio kept (at least 1 × 1). An empty frame is one not
// known yet (a window not mapped, or full screen): some room is kept for it anyway.
QSize fitPictureToScreen(QSize display, const QRect &available, QSize frame, int barHeight);
