#pragma once

#include <xcb/xcb.h>

// The one place that finds the toolkit's X server connection, for whatever needs X11 itself.
namespace x11 {

// Null on any other platform (Wayland; offscreen, which answers for X11 too but without a
// connection) and before the application exists.
xcb_connection_t *connection();

// Counts as activity for the X server's idle timer and restarts it, as any input would. Nothing
// without X11.
void resetScreenSaver();

} // namespace x11
