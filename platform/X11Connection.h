#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The one place that finds the toolkit's X server connection, for whatever needs X11 itself.
namespace x11 {

// Null on any other platform (Wayland; offscreen, which answers for X11 too but without a
// connection) and before the application exists.
xcb_connection_t *connection();

// A reply the X server's client library allocated; freed with free().
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The atom of NAME on the toolkit's connection; none off X11.
xcb_atom_t atom(const char *name);

// Counts as activity for the X server's idle timer and restarts it, as any input would. Nothing
// without X11.
void resetScreenSaver();

} // namespace x11
