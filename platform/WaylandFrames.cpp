#include "platform/WaylandFrames.h"

#include <QtGlobal>

namespace wayland {

void keepWindowsShownThroughLateFrames() {
    const char *deadline = "QT_WAYLAND_FRAME_CALLBACK_TIMEOUT";
    if (!qEnvironmentVariableIsSet(deadline)) {
        qputenv(deadline, "0");
    }
}

} // namespace wayland
