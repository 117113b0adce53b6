#include "platform/X11Window.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

xcb_connection_t *connectionFor(const QWindow &window) {
    return window.handle() != nullptr ? x11::connection() : nullptr;
}

} // namespace

void useBlackBackground(QWindow &window, bool forgetOnResize) {
    xcb_connection_t *connection = connectionFor(window);
    if (connection == nullptr) {
        return;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // In the order of their bits in the mask.
    const std::uint32_t values[]{screen->black_pixel, XCB_GRAVITY_BIT_FORGET};
    xcb_change_window_attributes(
        connection, static_cast<xcb_window_t>(window.winId()),
        XCB_CW_BACK_PIXEL | (forgetOnResize ? std::uint32_t{XCB_CW_BIT_GRAVITY} : 0u), values);
    xcb_flush(connection);
}

std::optional<QSize> serverSize(QWindow &window) {
    xcb_connection_t *connection = connectionFor(window);
    if (connection == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window.winId())),
            nullptr),
        &std::free);
    if (!reply) {
        return std::nullopt;
    }
    return QSize(reply->width, reply->height);
}
