/*
 * Sets a default in Qt's environment and tells Wayland by the platform's name.
 */
#include "platform/WaylandFrames.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace wayland {

void keepWindowsShownThroughLateFrames() {
    const char *deadline = "QT_WAYLAND_FRAME_CALLBACK_TIMEOUT";
    if (!qEnvironmentVariableIsSet(deadline)) {
        qputenv(deadline, "0");
    }
}

bool isClient() {
    // A prefix match, so wayland-egl counts too.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace wayland
