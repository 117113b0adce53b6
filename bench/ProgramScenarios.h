#pragma once

// The program's side of each measurement, run in a process of its own so that its memory and
// CPU figures hold nothing but the program: `varnopi_bench --scenario NAME ARGS...`.
// It drives the real windows with the real engine and prints one line per event:
// "<what> <value>...", times as CLOCK_MONOTONIC nanoseconds.
namespace bench {

int runProgramScenario(int argc, char *argv[]);

} // namespace bench
