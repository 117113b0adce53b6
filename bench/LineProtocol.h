#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a scenario process tells the driver on its standard output: one line per event, a word
// and a fixed number of whole numbers ("click 123456789"). Times are CLOCK_MONOTONIC
// nanoseconds, memory KiB, CPU time microseconds. Both ends use these definitions only.
namespace bench {

enum class Report {
    Error,       // code: the scenario could not set itself up as it should
    Peak,        // peak RSS KiB, of it the toolkit's files resident KiB
    Click,       // at: the double-click or "連続再生" being timed
    SecondClick, // at: the second double-click, while the first file plays
    Player,      // X window id of the player window
    Running,     // at, CPU us: the file reported running
    End,         // at, CPU us, peak RSS KiB: the file or the run ended
    Drop,        // ns from the drop to the list painted, entries listed
    Listed,      // entries listed, resident KiB beyond a list of one: the program idle
    Clear,       // ns from the click on "リストクリア" to the list painted, entries left
    Drawn,       // at: the first frame the video view put on the screen after a click
    Exposed,     // at: the player window first exposed after the click
    Frames,      // frames put on the screen since the report of running, over ns
    Folder,      // ns from a folder's drop to its entries listed, entries, longest stall ns
    Quiet,       // at: from here the scenario does nothing until it is stopped
};

// How long both sides are left after a pause before their wakeups are counted: the engine's
// demuxer goes on reading ahead for a moment and then tells its read speed once a second for as
// long as it read in the last second, its last wake some 3 s after the pause.
constexpr int kPauseSettleMs = 5000;

struct Message {
    Report what;
    std::vector<std::int64_t> values; // exactly as many as the report has
};

// The line for one report, newline included; empty if the values do not fit the report.
std::string formatReport(Report what, std::initializer_list<std::int64_t> values);

// The report a line holds: nothing for an unknown word, a missing, extra or malformed number.
std::optional<Message> parseReport(std::string_view line);

} // namespace bench
