#pragma once

#include <string>

namespace bench {

struct Options {
    int reps = 3;        // repetitions of each measurement that plays media
    int startupReps = 5; // start-up is quick and noisy: more of it
    bool raw = false;    // also print every sample
    std::string only;    // one group alone: startup, drop, idle, first-frame, run, playback,
                         // sound, big-list
    std::string self;    // this program, re-run for the program's scenarios
    std::string program; // the program's own binary, for its start-up
};

// Makes the media, measures the program and the mpv player side by side, prints the table.
int runBenchmark(const Options &options);

} // namespace bench
