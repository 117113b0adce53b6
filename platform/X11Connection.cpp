#include "platform/X11Connection.h"

#include <QGuiApplication>

namespace x11 {

xcb_connection_t *connection() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

void resetScreenSaver() {
    if (xcb_connection_t *server = connection()) {
        xcb_force_screen_saver(server, XCB_SCREEN_SAVER_RESET);
        xcb_flush(server);
    }
}

} // namespace x11
