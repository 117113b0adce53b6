// The groups that play nothing: start-up, a large drop, memory while idle.
#include "Groups.h"

#include "LineProtocol.h"
#include "Session.h"
#include "Stats.h"

namespace bench {
namespace {

// The program's scenario is told this count and measureDrop waits for exactly as many Drop
// reports; the mpv side makes as many runs. The header that printTable prints gives the 5 as plain
// text, so the two have to change together.
constexpr int kDropReps = 5;
// How long each side is left idle before its peak memory is read.
constexpr long kSettleMicroseconds = 1'500'000;
// How long a side left alone is watched for its wakeups.
constexpr Ns kQuietSpan = 5 * kSecond;

// PID's wakeups (context switches of all its threads) and CPU per second over kQuietSpan, as
// the rows KEY and cpu-KEY.
void recordQuiet(Results &results, const std::string &key, bool program, pid_t pid) {
    // The switches and the CPU time are read before the clock starts and again after the nap, so
    // both differences cover the same stretch to within the few reads between them.
    const auto switches = contextSwitches(pid);
    const auto cpu = cpuSeconds(pid);
    const Ns from = now();
    // Ns are nanoseconds and the nap takes microseconds: 5 s becomes 5,000,000.
    napMicroseconds(static_cast<long>(kQuietSpan / 1000));
    const auto switchesAfter = contextSwitches(pid);
    const auto cpuAfter = cpuSeconds(pid);
    // The rates divide by the time that really passed, because a nap may last longer than asked on
    // a busy machine.
    const double seconds = static_cast<double>(now() - from) / static_cast<double>(kSecond);
    // The counters come back empty once the process is gone. One missing reading of the four drops
    // both rows, since a difference needs both ends, and counts as one failed measurement.
    if (!switches || !cpu || !switchesAfter || !cpuAfter) {
        results.failed(key + ": the process went while watched");
        return;
    }
    // The key has to be one that rows() in the table lists, as does its cpu- form. For example, 25
    // switches over 5.0 s are recorded as 5 per second under wake-idle.
    results.add(key, program, static_cast<double>(*switchesAfter - *switches) / seconds);
    results.add("cpu-" + key, program, (*cpuAfter - *cpu) / seconds);
}

// The mpv side of the idle rows: its window shown, nothing played.
void mpvIdlePeak(Session &session, const char *key) {
    // The player starts at whichever output useMpvOutput chose last, so this runs once for x11 and
    // once for the default within a repetition.
    const std::unique_ptr<MpvPlayer> player = session.startMpv();
    if (!player) {
        session.results.failed("mpv start");
        return;
    }
    // The peak is read after start-up has had time to finish, otherwise memory taken late in it
    // would be missed.
    napMicroseconds(kSettleMicroseconds);
    if (const auto peak = peakRssKiB(player->process.pid())) {
        session.results.addPeak(key, false, *peak);
    }
    recordQuiet(session.results, "wake-idle", false, player->process.pid());
    player->quit();
}

} // namespace

// Times both sides from launch to a shown window, then reads their peak memory from the same
// processes. The program is launched plainly here, without a scenario, so it sends no reports and
// the driver judges it from outside by its window and its process figures.
void measureStartup(Session &session, int rep) {
    Results &results = session.results;
    auto program = [&] {
        session.x.resetMaps();
        Process varnopi;
        // Taken before the process is created, so that creating and loading it count as start-up
        // time.
        const Ns start = now();
        if (!varnopi.start({session.options.program}, session.log)) {
            results.failed("starting " + session.options.program);
            return;
        }
        // Filled by the done test below as a side effect: the loop ends on the turn that first
        // finds a window of this process. The time recorded is the window's own mapped->at and not
        // the moment the loop noticed it, which keeps the polling interval out of the figure.
        std::optional<XDisplay::Mapped> mapped;
        Turn turn;
        turn.child = &varnopi;
        if (!session.sampler.sample(
                turn,
                [&] { return (mapped = session.x.mappedWindowOf(varnopi.pid())).has_value(); },
                20 * kSecond)) {
            results.failed("program start-up");
            return;
        }
        results.add("startup", true, toMs(mapped->at - start));
        napMicroseconds(kSettleMicroseconds);
        const auto peak = peakRssKiB(varnopi.pid());
        const auto toolkit = toolkitResidentKiB(varnopi.pid());
        // The program's peak is recorded together with the toolkit's share, so with either reading
        // missing the row gets no sample in this repetition.
        if (peak && toolkit) {
            results.addPeak("rss-idle-list", true, *peak, *toolkit);
        }
        varnopi.stop();
    };
    auto mpv = [&] {
        const std::unique_ptr<MpvPlayer> player = session.startMpv();
        if (!player) {
            results.failed("mpv start-up");
            return;
        }
        results.add("startup", false, toMs(player->shownAfter));
        napMicroseconds(kSettleMicroseconds);
        if (const auto peak = peakRssKiB(player->process.pid())) {
            results.addPeak("rss-idle-list", false, *peak);
        }
        player->quit();
    };
    // In repetition 0 the order is program, mpv at x11, mpv at its default; in repetition 1 both
    // mpv runs come first.
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

// Unlike the other groups here, this one does not alternate: one program process does its drops in
// a row, then a fresh mpv is started for each load. The mpv side runs at the current output alone.
void measureDrop(Session &session) {
    Results &results = session.results;
    Process child;
    if (!session.startScenario(
            child, {"drop", std::to_string(MediaSet::kDropNames), std::to_string(kDropReps)})) {
        results.failed("drop scenario");
        return;
    }
    int drops = 0;
    Turn turn;
    turn.child = &child;
    turn.onReport = [&](const Message &report) {
        if (report.what == Report::Drop) {
            ++drops;
            // A wrong count of names is noted as a failure, but the time is still recorded and the
            // drop still counts towards the end of the loop.
            if (report.values[1] != MediaSet::kDropNames) {
                results.failed("drop took " + std::to_string(report.values[1]) + " names");
            }
            results.add("drop", true, toMs(report.values[0]));
        }
    };
    // A timeout or an early end of the child is noted, and the mpv half is measured all the same.
    if (!session.sampler.sample(
            turn, [&] { return drops == kDropReps; }, 120 * kSecond)) {
        results.failed("drop scenario");
    }
    // Gives the program time to end by itself, so that it does not compete with the mpv runs that
    // follow.
    child.waitForExit(20 * kSecond);

    // The list taking in 32767 names: mpv's playlist loaded from a file, until it answers.
    for (int rep = 0; rep < kDropReps; ++rep) {
        const std::unique_ptr<MpvPlayer> player = session.startMpv();
        if (!player) {
            results.failed("mpv start");
            return;
        }
        napMicroseconds(kSettleMicroseconds);
        const Ns start = now();
        player->ipc.send({QStringLiteral("loadlist"),
                          QString::fromStdString(session.media.namesList()),
                          QStringLiteral("append")});
        // mpv runs one client's commands in order, so the answer to this request shows that the
        // list before it has been taken in. The id 7 marks that answer among the other messages.
        player->ipc.send({QStringLiteral("get_property"), QStringLiteral("playlist-count")}, 7);
        std::optional<Ns> answered;
        Turn mpvTurn;
        mpvTurn.child = &player->process;
        mpvTurn.ipc = &player->ipc;
        mpvTurn.onMessage = [&](const MpvIpc::Message &message) {
            // A message without a request_id, such as an event, reads as 0 here and is passed
            // over.
            if (message.json.value(QStringLiteral("request_id")).toInt() == 7) {
                answered = message.at;
                if (message.json.value(QStringLiteral("data")).toInt() != MediaSet::kDropNames) {
                    results.failed("mpv playlist count");
                }
            }
        };
        if (session.sampler.sample(
                mpvTurn, [&] { return answered.has_value(); }, 20 * kSecond)) {
            results.add("drop", false, toMs(*answered - start));
        } else {
            results.failed("mpv loadlist");
        }
        player->quit();
    }
}

// The program reports its own peak and then says when it is quiet, whereas mpv is measured from
// outside by mpvIdlePeak. Peak has to be sent before Quiet, since the sampling ends at Quiet and a
// later report may go unread.
void measureIdle(Session &session, int rep) {
    Results &results = session.results;
    auto program = [&] {
        Process child;
        if (!session.startScenario(child, {"idle"})) {
            results.failed("idle scenario");
            return;
        }
        Turn turn;
        turn.child = &child;
        bool quiet = false;
        turn.onReport = [&](const Message &report) {
            if (report.what == Report::Peak) {
                results.addPeak("rss-idle", true, report.values[0], report.values[1]);
            } else if (report.what == Report::Quiet) {
                quiet = true;
            }
        };
        if (session.sampler.sample(
                turn, [&] { return quiet; }, 30 * kSecond)) {
            // The child must still be running here: recordQuiet watches it for kQuietSpan, and it
            // is stopped only afterwards.
            recordQuiet(results, "wake-idle", true, child.pid());
        } else {
            results.failed("idle scenario");
        }
        child.stop();
    };
    auto mpv = [&] { mpvIdlePeak(session, "rss-idle"); };
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

// Both sides open the same film and are watched once paused: the program's scenario pauses by
// itself and reports Quiet, while mpv is paused over its IPC.
void measurePaused(Session &session, int rep) {
    Results &results = session.results;
    const std::string film = session.media.long320();
    auto program = [&] {
        Process child;
        if (!session.startScenario(child, {"paused", film})) {
            results.failed("paused scenario");
            return;
        }
        bool quiet = false;
        Turn turn;
        turn.child = &child;
        turn.onReport = [&](const Message &report) { quiet = report.what == Report::Quiet; };
        if (session.sampler.sample(
                turn, [&] { return quiet; }, 30 * kSecond)) {
            recordQuiet(results, "wake-paused", true, child.pid());
        } else {
            results.failed("paused scenario");
        }
        child.stop();
    };
    auto mpv = [&] {
        const std::unique_ptr<MpvPlayer> player = session.startMpv();
        if (!player) {
            results.failed("mpv start");
            return;
        }
        bool restarted = false;
        Turn turn = player->turn();
        turn.onMessage = [&](const MpvIpc::Message &message) {
            // Once set, the flag stays set, so events that follow in the same turn do not clear
            // it.
            restarted = restarted || eventName(message.json) == QLatin1String("playback-restart");
        };
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(film)});
        if (!session.sampler.sample(
                turn, [&] { return restarted; }, 20 * kSecond)) {
            results.failed("mpv paused");
            player->quit();
            return;
        }
        // Sent only after playback has begun, so that mpv is measured holding a film it has really
        // started and not while still loading it.
        player->ipc.send({QStringLiteral("set_property"), QStringLiteral("pause"), true});
        // Milliseconds to microseconds. The wait keeps the work of pausing itself out of the
        // wakeups counted next.
        napMicroseconds(kPauseSettleMs * 1000L);
        recordQuiet(results, "wake-paused", false, player->process.pid());
        player->quit();
    };
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

} // namespace bench
