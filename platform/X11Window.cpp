/*
 * Sets a window's background on the X server and reads its size and full-screen state from there,
 * past what Qt remembers. Each function first gets the connection through connectionFor() and
 * gives up without one; the two reads then wait for the server's reply.
 */
#include "platform/X11Window.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

#include <xcb/xcb.h>

namespace {

// A window without a platform window counts as having no connection: winId() in the callers would
// otherwise create one as a side effect.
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
    // The server reads one value for each bit set in the mask, so without the gravity bit the
    // second value is ignored.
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
    const x11::Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window.winId())),
        nullptr));
    // The reply is null when the request failed, for example because the window is gone.
    if (!reply) {
        return std::nullopt;
    }
    return QSize(reply->width, reply->height);
}

std::optional<bool> serverFullScreen(QWindow &window) {
    xcb_connection_t *connection = connectionFor(window);
    if (connection == nullptr) {
        return std::nullopt;
    }
    const xcb_atom_t fullScreen = x11::atom("_NET_WM_STATE_FULLSCREEN");
    const x11::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()),
                         x11::atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!reply) {
        return std::nullopt;
    }
    if (reply->format != 32) {
        return false; // no state at all
    }
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes 4: a reply of 12 bytes holds 3 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, fullScreen) != atoms + count;
}
