#include "MpvPlayer.h"

#include "Sampler.h"
#include "XDisplay.h"

namespace bench {

std::unique_ptr<MpvPlayer> MpvPlayer::start(const Setup &setup, XDisplay &x, Sampler &sampler) {
    auto mpv = std::make_unique<MpvPlayer>();
    x.resetMaps();
    const Ns start = now();
    // Its own defaults but for what has to differ: no configuration, a window from the start,
    // software GL allowed (llvmpipe), and the sound output the row asks for (null by default:
    // what the program's engine falls back to without a sound device).
    std::vector<std::string> argv{"mpv", "--no-config", "--idle=yes", "--really-quiet",
                                  "--input-ipc-server=" + setup.socket};
    if (setup.window) {
        argv.insert(argv.end(), {"--force-window=immediate", "--title=varnopi-bench-mpv"});
        if (setup.output == MpvOutput::EmulatedGl) {
            argv.insert(argv.end(), {"--vo=gpu", "--gpu-sw=yes"});
        } else if (setup.output == MpvOutput::X11) {
            argv.emplace_back("--vo=x11");
        }
    } else {
        argv.insert(argv.end(), {"--force-window=no", "--vo=null"});
    }
    argv.insert(argv.end(), setup.extra.begin(), setup.extra.end());
    if (!mpv->process.start(argv, setup.log, setup.env)) {
        return nullptr;
    }
    if (setup.window) {
        std::optional<XDisplay::Mapped> mapped;
        Turn turn;
        turn.child = &mpv->process;
        if (!sampler.sample(
                turn, [&] { return (mapped = x.mappedWindowOf(mpv->process.pid())).has_value(); },
                20 * kSecond)) {
            return nullptr;
        }
        mpv->window = mapped->window;
        mpv->shownAfter = mapped->at - start;
    }
    if (!mpv->ipc.connect(setup.socket, 10 * kSecond)) {
        return nullptr;
    }
    return mpv;
}

void MpvPlayer::quit() {
    ipc.send({QStringLiteral("quit")});
    if (!process.waitForExit(5 * kSecond)) {
        process.stop();
    }
}

Turn MpvPlayer::turn() {
    Turn turn;
    turn.child = &process;
    turn.ipc = &ipc;
    turn.window = window;
    return turn;
}

} // namespace bench
