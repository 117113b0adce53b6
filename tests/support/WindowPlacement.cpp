/*
 * Puts a window's place into one line of text, as the X server reports it or as full screen would
 * have it. Both functions count in device pixels and format through describe(), so a test can
 * compare the two strings.
 */
#include "support/WindowPlacement.h"

#include "platform/X11Window.h"
#include "support/XcbReply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace testsupport {

namespace {

QString describe(bool fullScreen, QRect area) {
    return QStringLiteral("%1 %2,%3 %4x%5")
        .arg(fullScreen ? QStringLiteral("full screen") : QStringLiteral("windowed"))
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

} // namespace

QString windowPlacement(QWidget &window) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return QStringLiteral("no X server");
    }
    xcb_connection_t *connection = x11->connection();
    // winId() creates the native window if there is none yet, so windowHandle() below is not null.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    // The geometry's own x and y are relative to the parent, which may be the window manager's
    // frame; translating 0,0 to the root gives the client area's corner.
    const XcbReply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    if (!geometry || !place) {
        return QStringLiteral("no such window");
    }
    // A full-screen state that cannot be read counts as windowed.
    return describe(serverFullScreen(*window.windowHandle()).value_or(false),
                    QRect(place->dst_x, place->dst_y, geometry->width, geometry->height));
}

QString fullScreenPlacement(QWidget &window) {
    const QScreen *screen = window.screen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect();
    // Qt gives the screen size in logical pixels: 960x540 at ratio 2 becomes 1920x1080.
    const qreal scale = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    return describe(true, QRect(area.topLeft() * scale, area.size() * scale));
}

} // namespace testsupport
