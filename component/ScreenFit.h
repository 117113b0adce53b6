#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The picture's size in the player window: the video's display size where the window's client
// area fits the screen's available area across, and the title bar above it (TITLEBAR high) and
// the control bar below it fit along its height; where it does not, scaled down into that room,
// its aspect ratio kept (at least 1 × 1). The frame's side and bottom borders may lie past the
// screen's edges: a picture resampled for their few pixels would come out blurred and cost a
// scaling of every frame. A title bar of no height is one not known yet (a window not mapped,
// or full screen): some room is kept for it anyway.
QSize fitPictureToScreen(QSize display, const QRect &available, int titleBar, int barHeight);

// Where a top-level window's frame goes so that it lies within the available area, from where
// it is (FRAME, around CLIENT). Across, a frame too wide for the area has its client area kept
// within it (the side borders beyond the edges) where that fits; along either side, anything
// longer starts where the area starts, so that the title bar and the close box stay in reach.
QPoint placeOnScreen(const QRect &frame, const QRect &client, const QRect &available);
