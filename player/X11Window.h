#pragma once

#include <QSize>

#include <optional>

class QWindow;

// What the X server does with the program's native windows; nothing on other platforms.

// Has the X server itself fill WINDOW black wherever nothing has been drawn yet: when it is
// mapped, and all of it whenever it changes size (the old content is not kept in a corner).
// Without it the server leaves whatever the screen held there until the first frame is up.
void useBlackBackground(QWindow &window);

// The size the X server has WINDOW at, in device pixels: a top-level window takes a new size
// when the window manager has applied it, which the toolkit may tell before it happened.
// Nothing off X11 (a round trip to the server otherwise).
std::optional<QSize> serverSize(QWindow &window);
