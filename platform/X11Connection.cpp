/*
 * Borrows Qt's own xcb connection for atom lookups and screen saver resets. It is looked up afresh
 * on every call and stays Qt's, so callers must not disconnect it.
 */
#include "platform/X11Connection.h"

#include <QGuiApplication>

#include <cstring>

namespace x11 {

xcb_connection_t *connection() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char *name) {
    xcb_connection_t *server = connection();
    if (server == nullptr) {
        return XCB_ATOM_NONE;
    }
    // A round trip on each call, as nothing is cached; the 0 lets the server create an atom it
    // does not know.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        server, xcb_intern_atom(server, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void resetScreenSaver() {
    if (xcb_connection_t *server = connection()) {
        xcb_force_screen_saver(server, XCB_SCREEN_SAVER_RESET);
        xcb_flush(server);
    }
}

} // namespace x11
