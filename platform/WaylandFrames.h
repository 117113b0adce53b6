#pragma once

namespace wayland {

// Qt's Wayland windows count as hidden once the compositor answers a frame more than 100 ms
// late (a loaded machine, a compositor's first frames), and Qt 6.4 may never count them as shown
// again: a picture then stays black for good. Nothing in the program waits on those answers, so
// that deadline is switched off for the windows made from here on, unless the user set one.
void keepWindowsShownThroughLateFrames();

// The toolkit talks to a Wayland compositor (not to an X server, XWayland included).
bool isClient();

} // namespace wayland
