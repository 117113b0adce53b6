#pragma once

#include "MpvIpc.h"
#include "Process.h"
#include "Sampler.h"

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

namespace bench {

class Sampler;
class XDisplay;

// mpv's video output: OpenGL emulated on the CPU, plain X11 images, or its own choice.
enum class MpvOutput { EmulatedGl, X11, Default };

// The mpv player, the other side of every row, driven through its IPC socket.
class MpvPlayer {
public:
    struct Setup {
        std::string socket;
        std::string log;
        // The sound output and anything else that differs from the common options.
        std::vector<std::string> extra{"--ao=null"};
        bool window = true;
        MpvOutput output = MpvOutput::X11;
        std::vector<std::string> env; // set on top of the driver's environment
    };

    // Started and connected; with a window, once it is mapped. Null if any step failed.
    static std::unique_ptr<MpvPlayer> start(const Setup &setup, XDisplay &x, Sampler &sampler);
    // Asks it to quit, killing it if it does not.
    void quit();
    // A sampling turn that reads its process, its IPC messages and, with a window, its pixels.
    Turn turn();

    Process process;
    MpvIpc ipc;
    xcb_window_t window = 0;
    Ns shownAfter = 0; // from the start to its window mapped
};

} // namespace bench
