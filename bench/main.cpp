// varnopi_bench: what a user waits for in the program, side by side with the mpv player.
//   varnopi_bench [--reps N] [--startup-reps N] [--raw] [--only GROUP]
//                                                         measure and print the table
//   varnopi_bench --scenario NAME ARGS...                 the program's side of one measurement
// Needs an X display with a window manager (tools/bench.sh provides one), ffmpeg and mpv.
#include "Driver.h"
#include "ProgramScenarios.h"

#include <QCoreApplication>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string ownPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(path, static_cast<std::size_t>(length));
}

int usage() {
    std::fprintf(stderr,
                 "usage: varnopi_bench [--reps N] [--startup-reps N] [--raw] [--only "
                 "startup|drop|idle|first-frame|run|playback|sound|big-list|big-picture]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--scenario") == 0) {
        return bench::runProgramScenario(argc, argv);
    }
    bench::Options options;
    options.self = ownPath();
    options.program = VARNOPI_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--reps" || arg == "--startup-reps") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value < 1) {
                return usage();
            }
            (arg == "--reps" ? options.reps : options.startupReps) = value;
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = argv[++i];
        } else if (arg == "--raw") {
            options.raw = true;
        } else {
            return usage();
        }
    }
    // For the session bus, through which the program's answers are timed.
    QCoreApplication app(argc, argv);
    return bench::runBenchmark(options);
}
