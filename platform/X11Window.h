#pragma once

#include <QSize>

#include <optional>

class QWindow;

// What the X server does with the program's native windows; nothing on other platforms.

// Has the X server itself fill WINDOW black wherever nothing has been drawn yet: when it is
// mapped or grows, and with FORGET_ON_RESIZE all of it whenever it changes size (the old
// content is not kept in a corner). Without it the server leaves whatever the screen held there
// until the window's first paint.
void useBlackBackground(QWindow &window, bool forgetOnResize);

// The size the X server has WINDOW at, in device pixels: a top-level window takes a new size
// when the window manager has applied it, which the toolkit may tell before it happened.
// Nothing off X11 (a round trip to the server otherwise).
std::optional<QSize> serverSize(QWindow &window);

// Whether the window manager has WINDOW full screen now, as its _NET_WM_STATE says on the X
// server: the toolkit reads that state only when it handles the change, and a state that came
// and went meanwhile never reaches the window. Nothing off X11.
std::optional<bool> serverFullScreen(QWindow &window);
