/*
 * Adds two skip hints to the window's _NET_WM_STATE property by reading the present list,
 * appending what is missing and writing the whole list back. Without an X11 connection it returns
 * before it touches the window.
 */
#include "platform/TaskbarHint.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QList>
#include <QWidget>

#include <xcb/xcb.h>

using x11::Reply;

void keepOutOfTaskbar(QWidget &window) {
    xcb_connection_t *connection = x11::connection();
    if (connection == nullptr) {
        return;
    }
    // winId() creates the native window if there is none yet, so the property has something to sit
    // on before the show.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = x11::atom("_NET_WM_STATE");
    const xcb_atom_t wanted[] = {x11::atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                 x11::atom("_NET_WM_STATE_SKIP_PAGER")};

    // Keep the states Qt has set (full screen and the like) and add ours.
    QList<xcb_atom_t> atoms;
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A property that was never set comes back with format 0, and the list then starts empty.
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(current.get()));
        atoms = QList<xcb_atom_t>(data, data + current->value_len);
    }
    for (const xcb_atom_t atom : wanted) {
        if (atom != XCB_ATOM_NONE && !atoms.contains(atom)) {
            atoms.append(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.constData());
    // xcb only queues requests; the flush sends the change off now.
    xcb_flush(connection);
}
