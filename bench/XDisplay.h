#pragma once

#include "Measure.h"

#include <sys/types.h>

#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace bench {

// What the driver sees on the X server: when a process's window appears and what colour one of
// its pixels shows. Both programs are watched from outside in the same way, so neither side is
// timed by its own account.
class XDisplay {
public:
    enum class Colour { Other, Red, Green, Blue };

    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool ok() const { return m_connection != nullptr; }

    // Forgets the windows mapped so far; call right before starting the process to watch.
    void resetMaps();
    // A viewable top-level window of the process mapped since resetMaps(), if one was, with
    // the time its mapping was seen. Never blocks.
    struct Mapped {
        xcb_window_t window;
        Ns at;
    };
    std::optional<Mapped> mappedWindowOf(pid_t pid);
    // Any viewable window of the process, searched in the whole tree.
    std::optional<xcb_window_t> findWindowOf(pid_t pid);

    // The colour of one pixel of the window (Other also when the window is too small for it).
    Colour colourAt(xcb_window_t window, int x, int y);

private:
    std::optional<pid_t> pidOf(xcb_window_t window);
    bool viewable(xcb_window_t window);
    std::optional<xcb_window_t> searchPid(xcb_window_t window, pid_t pid, int depth);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmPid = 0;
    struct Candidate {
        xcb_window_t topLevel;
        Ns at;
    };
    std::vector<Candidate> m_mapped;
};

// The X server of DISPLAY, found among the processes by its command line: the display's name
// or the authority file (XAUTHORITY) in its arguments.
std::optional<pid_t> xServerPid();

} // namespace bench
