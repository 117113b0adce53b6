/*
 * Watches an X server over its own xcb connection, to tell when a process's window appears and
 * which pure colour one pixel shows. The constructor selects map events on the root window;
 * resetMaps() drains them before a run, and mappedWindowOf() turns new ones into timed candidates
 * in m_mapped, then asks the server whose they are. Ownership comes from the pid property on the
 * windows, searched down the tree. The other methods use the connection unchecked, so ok() must
 * hold first. xServerPid() needs no connection and reads /proc.
 */
#include "XDisplay.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

XDisplay::XDisplay() {
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    m_root = screens.data->root;

    const char name[] = "_NET_WM_PID";
    // The 0 creates the atom if no client has used it yet, so the id is valid before the first
    // window sets it.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    if (atom != nullptr) {
        m_netWmPid = atom->atom;
        std::free(atom);
    }
    // Map notifications of the root's children: top-level windows, or the frames a window
    // manager puts around them.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // xcb buffers requests and polling does not send them: without the flush, a window could be
    // mapped before the server knows of the selection.
    xcb_flush(m_connection);
}

XDisplay::~XDisplay() {
    if (m_connection != nullptr) {
        xcb_disconnect(m_connection);
    }
}

void XDisplay::resetMaps() {
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        std::free(event);
    }
    m_mapped.clear();
}

std::optional<XDisplay::Mapped> XDisplay::mappedWindowOf(pid_t pid) {
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks events sent by another client, so it is masked off.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (map->event == m_root && map->override_redirect == 0) {
                // The time is when the event is read here, so its precision depends on how often
                // the caller polls.
                m_mapped.push_back({map->window, now()});
            }
        }
        std::free(event);
    }
    // Candidates stay listed between calls: a frame may be mapped before its client is viewable or
    // carries a pid, and a later call then still returns the first time.
    for (const Candidate &candidate : m_mapped) {
        if (const auto client = searchPid(candidate.topLevel, pid, 3);
            client && viewable(*client)) {
            return Mapped{*client, candidate.at};
        }
    }
    return std::nullopt;
}

std::optional<xcb_window_t> XDisplay::findWindowOf(pid_t pid) {
    // One level more than from a top-level window, as the root uses one up: root 4, top-level 3,
    // down to 0.
    return searchPid(m_root, pid, 4);
}

std::optional<xcb_window_t> XDisplay::searchPid(xcb_window_t window, pid_t pid, int depth) {
    // A window with the right pid that is not viewable does not end the search; its children are
    // still tried.
    if (window != m_root && pidOf(window) == pid && viewable(window)) {
        return window;
    }
    if (depth == 0) {
        return std::nullopt;
    }
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
    // The window may have been destroyed since it was listed; that counts as not found.
    if (tree == nullptr) {
        return std::nullopt;
    }
    std::optional<xcb_window_t> found;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count && !found; ++i) {
        found = searchPid(children[i], pid, depth - 1);
    }
    // The children array lies inside the reply, so it is freed only after the loop.
    std::free(tree);
    return found;
}

std::optional<pid_t> XDisplay::pidOf(xcb_window_t window) {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    std::optional<pid_t> pid;
    // A missing property has format 0, and one of another type comes back without a value.
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        pid =
            static_cast<pid_t>(*static_cast<const std::uint32_t *>(xcb_get_property_value(reply)));
    }
    std::free(reply);
    return pid;
}

bool XDisplay::viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    if (attributes == nullptr) {
        return false;
    }
    // Viewable means that all ancestors are mapped too, so a client in an unmapped frame does not
    // count.
    const bool result = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return result;
}

XDisplay::Colour XDisplay::colourAt(xcb_window_t window, int x, int y) {
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0u),
        &error);
    std::free(error); // outside the window (not yet grown to the video's size): no colour
    if (image == nullptr) {
        return Colour::Other;
    }
    Colour colour = Colour::Other;
    // 24 and 32 bit deep windows both hold one pixel in 4 bytes: blue, green, red, pad/alpha.
    if (image->depth >= 24 && xcb_get_image_data_length(image) >= 3) {
        const std::uint8_t *bgr = xcb_get_image_data(image);
        const int b = bgr[0];
        const int g = bgr[1];
        const int r = bgr[2];
        // Coded video shifts colours a little; the marks are pure, so wide margins suffice.
        auto dominant = [](int main, int other1, int other2) {
            // For example 200, 60, 40 passes, while 200, 120, 40 does not and ends as Other.
            return main > 150 && other1 < 100 && other2 < 100;
        };
        if (dominant(r, g, b)) {
            colour = Colour::Red;
        } else if (dominant(g, r, b)) {
            colour = Colour::Green;
        } else if (dominant(b, r, g)) {
            colour = Colour::Blue;
        }
    }
    std::free(image);
    return colour;
}

std::optional<pid_t> xServerPid() {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr) {
        return std::nullopt;
    }
    std::string wanted = display;
    // ":1.0" becomes ":1", and a name without a dot is kept whole.
    wanted = wanted.substr(0, wanted.find('.'));
    // A server that chose its own number (-displayfd) is known by its authority file instead.
    const char *authority = std::getenv("XAUTHORITY");
    DIR *proc = opendir("/proc");
    if (proc == nullptr) {
        return std::nullopt;
    }
    std::optional<pid_t> found;
    while (dirent *entry = readdir(proc)) {
        // Names that are not numbers, such as "self", give 0 and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        std::ifstream cmdline("/proc/" + std::string(entry->d_name) + "/cmdline");
        std::vector<std::string> args;
        for (std::string arg; std::getline(cmdline, arg, '\0');) {
            args.push_back(arg);
        }
        // Kernel threads have an empty command line, and a process that has just ended has none to
        // read.
        if (args.empty()) {
            continue;
        }
        // Without a slash, rfind gives npos, and adding 1 wraps to 0: the whole name is kept.
        const std::string name = args[0].substr(args[0].rfind('/') + 1);
        const auto has = [&args](const std::string &arg) {
            return std::find(args.begin(), args.end(), arg) != args.end();
        };
        // Arguments are compared whole, so ":1" does not match a server on ":10".
        if ((name == "Xvfb" || name == "Xorg" || name == "X") &&
            (has(wanted) || (authority != nullptr && has(authority)))) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

} // namespace bench
