/*
 * Turns the collected samples into the printed comparison and counts the goals that were missed. A
 * fixed list of rows ties the keys under which samples were recorded to labels, units and goals.
 * For each row the mpv output with the better median is picked first, then the ratio of medians is
 * formed and the goal judged on it or on the program's samples. A row without samples still
 * appears, as n/a, and its goal is not counted as missed. The count of misses is also the return
 * value, while failed measurements are only printed.
 */
#include "Table.h"

#include "Driver.h"
#include "Results.h"
#include "Session.h"
#include "Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

// Says how goalValue is read. RatioAtMost bounds the ratio of medians, and ProgramBelow is a
// strict bound on the program's median. ProgramAtMost and ProgramWithin must hold for every
// program sample, the latter by absolute value. A new kind needs its own case in judge, or its row
// prints no goal.
enum class Goal {
    None,
    RatioAtMost,
    ProgramBelow,
    ProgramAtMost,
    ProgramWithin,
    // the program's median at most goalValue times its median of another row (noise allowed)
    TimesRowAtMost,
};

// One line of the table. rows() fills it by position, so the order of the fields is part of its
// meaning, and fields left out at the end take their defaults: a row that stops after mpvLabel has
// no goal.
struct Row {
    // Must match the key used when recording, or the row shows n/a. A key that begins with "sound"
    // is printed with two decimals.
    std::string key;
    std::string label;
    // More than a caption: "fps" makes betterMpv prefer the higher median, and "s/s" is printed
    // with three decimals.
    std::string unit;
    std::string mpvLabel; // what the mpv side of the row is, when it is not the same action
    Goal goal = Goal::None;
    // In the row's unit for the Program goals, but a plain factor for RatioAtMost and
    // TimesRowAtMost.
    double goalValue = 0.0;
    std::string other{}; // the row a TimesRowAtMost goal compares with
};

// The order here is the order of printing. Labels that begin with two spaces are details of a row
// above them; they are looked up and judged like the others.
std::vector<Row> rows() {
    return {
        {"startup", "start -> playlist window shown", "ms", "start -> idle window shown",
         Goal::RatioAtMost, 0.5},
        {"first-frame", "double-click -> first frame (player window made)", "ms",
         "loadfile in idle window -> first frame"},
        {"first-frame-open", "window open, 320x240 -> 1280x720: full-size frame", "ms",
         "loadfile while playing -> first frame"},
        {"ff-running", "  of which: double-click -> reported running", "ms",
         "loadfile -> playback-restart event"},
        {"ff-exposed", "  of which: double-click -> player window exposed", "ms",
         "(mapped before the loadfile)"},
        {"ff-drawn", "  of which: double-click -> first frame put up", "ms", "(not seen)"},
        {"ff-open-running", "  window open: double-click -> reported running", "ms",
         "loadfile -> playback-restart event"},
        {"run-overhead", "run of 20 x 1 s: time beyond media, per entry", "ms",
         "same 20 files as a playlist", Goal::RatioAtMost, 1.0},
        {"run-first", "run: start -> first frame of the first entry", "ms", ""},
        {"gap-median", "run: end of k -> first frame of k+1, median", "ms", "", Goal::ProgramBelow,
         50.0},
        {"gap-worst", "run: end of k -> first frame of k+1, worst", "ms", ""},
        {"drop", "drop of 32767 names -> list shown, loop free", "ms",
         "loadlist of the 32767 names -> answer", Goal::ProgramBelow, 100.0},
        {"folder", "drop of a tree of 30000 files -> media listed", "ms",
         "loadfile of the folder -> playlist count settled", Goal::RatioAtMost, 1.0},
        {"folder-stall", "  meanwhile: interface not answering, longest", "ms", "(no interface)",
         Goal::ProgramBelow, 50.0},
        {"rss-idle", "peak RSS idle, both windows shown", "MiB", "idle with its window",
         Goal::RatioAtMost, 1.0},
        {"rss-idle-toolkit", "  of which the toolkit's libraries and fonts", "MiB", "(none)"},
        {"rss-idle-own", "  less those", "MiB", "idle with its window"},
        {"wake-idle", "idle, both windows: wakeups per s, all threads", "/s",
         "idle with its window", Goal::ProgramAtMost, 0.0},
        {"cpu-wake-idle", "  CPU s per s meanwhile", "s/s", "idle with its window"},
        {"wake-paused", "a film paused: wakeups per s, all threads", "/s", "its pause",
         Goal::ProgramAtMost, 0.0},
        {"cpu-wake-paused", "  CPU s per s meanwhile", "s/s", "its pause"},
        {"rss-idle-list", "peak RSS idle, playlist window only", "MiB", "idle with its window",
         Goal::RatioAtMost, 0.75},
        {"rss-idle-list-toolkit", "  of which the toolkit's libraries and fonts", "MiB", "(none)"},
        {"rss-idle-list-own", "  less those", "MiB", "idle with its window"},
        {"rss-320", "peak RSS playing 320x240", "MiB", "", Goal::RatioAtMost, 1.0},
        {"rss-320-toolkit", "  of which the toolkit's libraries and fonts", "MiB", "(none)"},
        {"rss-320-own", "  less those", "MiB", ""},
        // The toolkit's files are resident in the program alone; the goal is on the rest.
        {"rss-720", "peak RSS playing 1280x720", "MiB", ""},
        {"rss-720-toolkit", "  of which the toolkit's libraries and fonts", "MiB", "(none)"},
        {"rss-720-own", "  less those", "MiB", "", Goal::RatioAtMost, 1.0},
        {"cpu-720", "CPU s per s of playback, 1280x720", "s/s", "", Goal::RatioAtMost, 1.0},
        {"xcpu-720", "X server CPU s per s, same playback", "s/s", "(information)"},
        {"big-memory", "32767 listed: memory beyond a list of one", "MiB",
         "RSS after loadlist of them - before", Goal::ProgramAtMost, 8.0},
        {"big-clear", "32767 listed: リストクリア -> list shown, free", "ms",
         "playlist-clear -> answer", Goal::ProgramBelow, 50.0},
        {"big-first", "32767 listed: double-click first -> frame (open)", "ms",
         "playlist-play-index 0 -> first frame"},
        {"big-last", "32767 listed: double-click last -> frame (open)", "ms",
         "playlist-play-index 32766 -> first frame", Goal::TimesRowAtMost, 1.25, "big-first"},
        {"big-run-overhead", "32767 listed: run of the last 20, beyond media/entry", "ms",
         "playlist-play-index 32747, to the end", Goal::TimesRowAtMost, 1.25, "run-overhead"},
        {"big-run-first", "32767 listed: run of the last 20, start -> frame", "ms", ""},
        {"big-gap-median", "32767 listed: run of the last 20, gap median", "ms", ""},
        {"big-gap-worst", "32767 listed: run of the last 20, gap worst", "ms", ""},
        {"sound-worst", "sound run: silence at a join, worst", "ms", "its default (gapless weak)",
         Goal::ProgramAtMost, 0.0},
        {"sound-worst-gapless", "sound run: same, beside mpv gapless", "ms", "--gapless-audio=yes"},
        {"sound-net", "sound run: sound heard - media length", "ms", "its default (gapless weak)",
         Goal::ProgramWithin, 1.0},
        {"sound-net-gapless", "sound run: same, beside mpv gapless", "ms", "--gapless-audio=yes"},
        {"sound-dropouts", "sound run: silences inside a file (starved)", "count",
         "its default (information: a loaded machine)"},
        {"bp-fps-1080p60", "1080p60 full screen: frames put up per s", "fps", ""},
        {"bp-cpu-1080p60", "1080p60 full screen: CPU s per s", "s/s", ""},
        {"bp-answer-1080p60", "1080p60 full screen: bus read answered, median", "ms",
         "(no such interface)"},
        {"bp-answer-max-1080p60", "1080p60 full screen: bus read answered, worst", "ms",
         "(no such interface)"},
        {"bp-fps-2160p30", "2160p30 full screen: frames put up per s", "fps", ""},
        {"bp-cpu-2160p30", "2160p30 full screen: CPU s per s", "s/s", ""},
        {"bp-answer-2160p30", "2160p30 full screen: bus read answered, median", "ms",
         "(no such interface)"},
        {"bp-answer-max-2160p30", "2160p30 full screen: bus read answered, worst", "ms",
         "(no such interface)"},
        {"bp-answer-idle", "idle before those: bus read answered, median", "ms",
         "(no such interface)"},
        {"bp-cpu-1278", "1278x720 in a window (lines not of 64 bytes): CPU", "s/s", ""},
        {"bp-cpu-1280", "1280x720 in a window (lines of 64 bytes): CPU", "s/s", ""},
    };
}

// The goal's text and whether it was missed; goals of rows not measured are not counted.
std::pair<std::string, bool> judge(const Row &row, const Samples &samples, double ratio,
                                   const Samples &other) {
    char text[64];
    switch (row.goal) {
    case Goal::None:
        return {"", false};
    // With medians of 120 ms for the program and 300 ms for mpv the ratio is 0.40, which meets a
    // goal of 0.5. A ratio equal to the goal is also met.
    case Goal::RatioAtMost: {
        std::snprintf(text, sizeof text, "ratio <= %.1f: ", row.goalValue);
        // NaN stands for a ratio that could not be formed. It is tested first because a comparison
        // with NaN is false, which would count an unmeasured row as missed.
        if (std::isnan(ratio)) {
            return {text + std::string("not measured"), false};
        }
        const bool met = ratio <= row.goalValue;
        return {text + std::string(met ? "met" : "MISSED"), !met};
    }
    case Goal::ProgramBelow: {
        std::snprintf(text, sizeof text, "< %.0f %s: ", row.goalValue, row.unit.c_str());
        // median needs at least one sample, so the empty case leaves before it is called.
        if (samples.program.empty()) {
            return {text + std::string("not measured"), false};
        }
        // The median lets a single slow run pass: 40, 45 and 90 ms give 45, which is below 50. A
        // median of exactly 50 is a miss.
        const bool met = median(samples.program) < row.goalValue;
        return {text + std::string(met ? "met" : "MISSED"), !met};
    }
    case Goal::ProgramAtMost:
    case Goal::ProgramWithin: {
        // The two kinds differ only in the sign: for a limit of 1.0, a sample of -1.2 passes
        // ProgramAtMost but fails ProgramWithin.
        const bool within = row.goal == Goal::ProgramWithin;
        std::snprintf(text, sizeof text, "%s %.1f %s: ", within ? "within +-" : "<=", row.goalValue,
                      row.unit.c_str());
        // all_of is true for an empty range, so without this test a row with no samples would be
        // reported as met.
        if (samples.program.empty()) {
            return {text + std::string("not measured"), false};
        }
        // Every sample, not the median: one bad join is one too many.
        const bool met = std::all_of(samples.program.begin(), samples.program.end(), [&](double v) {
            return (within ? std::fabs(v) : v) <= row.goalValue;
        });
        return {text + std::string(met ? "met" : "MISSED"), !met};
    }
    // Compares the program with itself, and the mpv samples play no part. With a big-first median
    // of 80 ms and a factor of 1.25, big-last may take up to 100 ms. If either row has no program
    // samples, nothing is judged.
    case Goal::TimesRowAtMost: {
        std::snprintf(text, sizeof text, "<= %.2f x %s: ", row.goalValue, row.other.c_str());
        if (samples.program.empty() || other.program.empty()) {
            return {text + std::string("not measured"), false};
        }
        const bool met = median(samples.program) <= row.goalValue * median(other.program);
        return {text + std::string(met ? "met" : "MISSED"), !met};
    }
    }
    // The cases above each return, so this is reached only by a value that is none of the
    // enumerators.
    return {"", false};
}

// LABEL padded to WIDTH columns of a terminal, where a Japanese character takes two.
std::string padded(const std::string &label, std::size_t width) {
    // printf's own padding counts bytes, which would misplace the columns after a label in UTF-8,
    // so the width is counted here.
    std::size_t columns = 0;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const auto byte = static_cast<unsigned char>(label[i]);
        // Bytes of the form 10xxxxxx continue a character and are skipped, so a character counts
        // once, at its lead byte. The label part リストクリア is 18 bytes but 6 lead bytes of 0xe3,
        // which makes 12 columns.
        if ((byte & 0xc0) != 0x80) {
            columns += byte >= 0xe3 ? 2 : 1; // lead bytes from U+3000 on
        }
    }
    // The comparison comes before the subtraction because both numbers are unsigned: a label wider
    // than WIDTH would otherwise ask for an enormous string. Such a label is returned whole,
    // without padding.
    return label + std::string(width > columns ? width - columns : 0, ' ');
}

// The row's samples with the mpv side at its better output: more frames put up, less of
// everything else. Its name: x11, auto (its own choice) or empty with only one measured.
std::pair<Samples, std::string> betterMpv(const Row &row, const Results &results) {
    // A copy under the plain key, which carries the program's samples and the mpv ones at x11.
    // Only its mpv half may be replaced below, so the program's figures are the same whichever
    // output wins.
    Samples samples = results.samples(row.key);
    const Samples automatic = results.samples(row.key + kMpvAutoSuffix);
    // Groups that ran mpv at one output have nothing under the suffixed key, and the plain samples
    // stand.
    if (automatic.mpv.empty()) {
        return {samples, samples.mpv.empty() ? "" : "x11"};
    }
    const bool higherIsBetter = row.unit == "fps";
    // The empty test has to come first, since median needs samples. Medians of 12 ms at x11 and 9
    // ms at auto choose auto, as do 58 and 60 fps. Both comparisons are strict, so a tie stays
    // with x11.
    const bool autoBetter =
        samples.mpv.empty() || (higherIsBetter ? median(automatic.mpv) > median(samples.mpv)
                                               : median(automatic.mpv) < median(samples.mpv));
    if (autoBetter) {
        samples.mpv = automatic.mpv;
        return {samples, "auto"};
    }
    return {samples, "x11"};
}

// Walks the keys as they were recorded and not the table's rows, so the two mpv outputs are listed
// apart here, and a key that has no row is shown too.
void printSamples(const Results &results) {
    std::printf("\nsamples:\n");
    for (const auto &[key, samples] : results.all()) {
        std::printf("  %-16s program:", key.c_str());
        for (const double v : samples.program) {
            std::printf(" %.3f", v);
        }
        std::printf("\n  %-16s mpv:    ", "");
        for (const double v : samples.mpv) {
            std::printf(" %.3f", v);
        }
        std::printf("\n");
    }
}

} // namespace

// Prints the conditions of the run, the table, the notes on the mpv side, the totals and, with the
// raw option, the samples. The text about repetitions, mpv's options and the sound setup is fixed,
// so a change in how the groups run has to be repeated here.
int printTable(const Results &results, const Options &options, double elapsedSeconds) {
    std::printf("\nVarnopi benchmark: the program beside the mpv player, median [min-max]\n");
    std::printf("repetitions: %d (start-up %d, drop 5 in one process); run took %.0f s\n",
                options.reps, options.startupReps, elapsedSeconds);
    std::printf("mpv: --no-config --idle=yes --force-window=immediate --ao=null, once at --vo=x11 "
                "and once at\n     its own choice of output; each row beside the better of the "
                "two (\"at\"). No sound device\n     here: the program's engine falls back to "
                "null output too\n");
    std::printf("sound: a run over 1 s tones (48/44.1 kHz, stereo/mono) played to a private "
                "pulseaudio null sink\n       (norewinds=1), its monitor recorded by parec; mpv "
                "--ao=pulse --vo=null\n");
    std::printf(
        "first frames are read off the screen (each file marks its picture with a colour);\n"
        "the end of run entry k is its first frame plus its length (1 s, sound included)\n");
    std::printf("ratio = program median / mpv median\n\n");
    // The column widths are those of the row format further down, and the 52 is also the width
    // given to padded; they have to change together.
    std::printf("%-52s %-5s %-24s %-24s %-4s %-6s %s\n", "figure", "unit", "program", "mpv", "at",
                "ratio", "goal");
    const std::vector<Row> table = rows();
    int missed = 0;
    for (const Row &row : table) {
        // From here on samples holds the chosen mpv output, so the ratio, the goal and the printed
        // summary all speak of the same one.
        const auto [samples, at] = betterMpv(row, results);
        // Sound is placed to the sample (0.02 ms).
        const int decimals = row.unit == "s/s" ? 3 : row.key.rfind("sound", 0) == 0 ? 2 : 1;
        std::string ratio = "-";
        // Stays NaN unless the division below is made, which is how judge learns that there is no
        // ratio.
        double ratioValue = NAN;
        // The empty tests guard median, and the last one guards the division: an mpv that never
        // wakes while idle has a median of 0, and the row then shows "-" as its ratio.
        if (!samples.program.empty() && !samples.mpv.empty() && median(samples.mpv) > 0.0) {
            ratioValue = median(samples.program) / median(samples.mpv);
            char text[16];
            // Only the printed text is rounded. judge gets the full value, so a ratio of 1.004 is
            // shown as 1.00 and still misses a goal of 1.0.
            std::snprintf(text, sizeof text, "%.2f", ratioValue);
            ratio = text;
        }
        // The samples of the other row matter to TimesRowAtMost alone; the remaining kinds ignore
        // them.
        const auto [goal, miss] = judge(row, samples, ratioValue, results.samples(row.other));
        missed += miss ? 1 : 0;
        // The label is padded beforehand and printed with a bare %s, while the other columns leave
        // their padding to printf.
        std::printf("%s %-5s %-24s %-24s %-4s %-6s %s\n", padded(row.label, 52).c_str(),
                    row.unit.c_str(), summary(samples.program, decimals).c_str(),
                    summary(samples.mpv, decimals).c_str(), at.c_str(), ratio.c_str(),
                    goal.c_str());
    }
    std::printf("\nmpv side where it is not the same action:\n");
    for (const Row &row : table) {
        // An empty mpvLabel means that mpv did the same as the label says, so no note is needed.
        // The two leading spaces and the width of 50 add up to the table's 52 columns.
        if (!row.mpvLabel.empty()) {
            std::printf("  %s mpv: %s\n", padded(row.label, 50).c_str(), row.mpvLabel.c_str());
        }
    }
    std::printf("\ngoals missed: %d; failed measurements: %d\n", missed, results.failures());
    if (options.raw) {
        printSamples(results);
    }
    // Failed measurements are not part of this number: a run in which nothing could be measured
    // returns 0.
    return missed;
}

} // namespace bench
