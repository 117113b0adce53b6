#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Where the X server has the top-level WINDOW, as the window manager left it: "full screen" or
// "windowed" (its _NET_WM_STATE), then its client area on the root window, "x,y wxh". The
// toolkit's own frame geometry may lag behind: it keeps the frame margins it last read.
QString windowPlacement(QWidget &window);

// What windowPlacement() says of a window that fills the screen WINDOW is on.
QString fullScreenPlacement(QWidget &window);

} // namespace testsupport
