/*
 * Runs the whole benchmark in one pass: checks the display, makes the media in a temporary folder,
 * runs the wanted measurement groups and prints the table. The groups share one Session, which
 * ties together the options, the media, the display, the results and the log. Returns 2 when the
 * display or the folder is not to be had, 1 when making the media or a measurement failed,
 * otherwise 0.
 */
#include "Driver.h"

#include "Groups.h"
#include "MediaSet.h"
#include "Results.h"
#include "Session.h"
#include "SoundServer.h"
#include "Table.h"
#include "XDisplay.h"

#include <QTemporaryDir>

#include <cstdio>

namespace bench {

int runBenchmark(const Options &options) {
    XDisplay x;
    if (!x.ok()) {
        std::fprintf(stderr, "bench: no X display (run it through tools/bench.sh)\n");
        return 2;
    }
    // Declared before the media, the results and the session, so the folder is removed only after
    // they are gone.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench: no temporary directory\n");
        return 2;
    }
    // Taken before the media is made, so the time given to the table includes making it.
    const Ns began = now();
    const std::string folder = dir.path().toStdString();
    const std::string log = folder + "/bench.log";
    progress("making media in " + folder);
    MediaSet media(folder, log);
    if (!media.make()) {
        std::fprintf(stderr, "bench: making the media failed, see %s\n", log.c_str());
        // The log named in the message lies in this folder and has to outlive the program.
        dir.setAutoRemove(false);
        return 1;
    }
    Results results(log);
    Session session(options, media, x, results, log);
    // --only takes one group or several, comma-separated.
    auto wanted = [&](const char *group) {
        // Commas around both sides make whole names match: "run,drop" becomes ",run,drop,", which
        // holds ",drop," but not ",big-list,".
        const std::string list = "," + options.only + ",";
        return options.only.empty() ||
               list.find("," + std::string(group) + ",") != std::string::npos;
    };
    for (int rep = 0; wanted("startup") && rep < options.startupReps; ++rep) {
        progress("start-up " + std::to_string(rep + 1) + "/" + std::to_string(options.startupReps));
        measureStartup(session, rep);
    }
    if (wanted("drop")) {
        progress("drop");
        measureDrop(session);
    }
    if (wanted("folder")) {
        progress("folder");
        measureFolder(session);
    }
    // Each round goes through every wanted group once, so a group's samples are spread over the
    // session instead of taken back to back.
    for (int rep = 0; rep < options.reps; ++rep) {
        const std::string of = std::to_string(rep + 1) + "/" + std::to_string(options.reps);
        if (wanted("idle")) {
            progress("idle " + of);
            measureIdle(session, rep);
            measurePaused(session, rep);
        }
        if (wanted("first-frame")) {
            progress("first frame " + of);
            measureFirstFrame(session, rep);
        }
        if (wanted("run")) {
            progress("run " + of);
            measureRun(session, rep);
        }
        if (wanted("playback")) {
            progress("playback 1280x720 " + of);
            measurePlayback(session, rep);
        }
        if (wanted("big-list")) {
            progress("big list " + of);
            measureBigList(session, rep);
        }
        // Only when asked for: it wants a screen of the clips' size (tools/bench.sh runs it on
        // two of its own).
        if (!options.only.empty() && wanted("big-picture")) {
            progress("big picture " + of);
            measureBigPicture(session, rep);
        }
    }
    if (wanted("sound")) {
        SoundServer server(folder, log);
        if (!server.start()) {
            results.failed("starting a private sound server (pulseaudio)");
        }
        // running() is asked before each repetition, so the rest are skipped once the server is
        // down.
        for (int rep = 0; server.running() && rep < options.reps; ++rep) {
            progress("sound " + std::to_string(rep + 1) + "/" + std::to_string(options.reps));
            measureSound(session, server, rep);
        }
        server.stop();
    }
    printTable(results, options, static_cast<double>(now() - began) / static_cast<double>(kSecond));
    // The table is printed even after failures; the folder is then kept for its log.
    if (results.failures() > 0) {
        dir.setAutoRemove(false);
        return 1;
    }
    return 0;
}

} // namespace bench
