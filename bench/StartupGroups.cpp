// The groups that play nothing: start-up, a large drop, memory while idle.
#include "Groups.h"

#include "Session.h"
#include "Stats.h"

namespace bench {
namespace {

constexpr int kDropReps = 5;
// How long each side is left idle before its peak memory is read.
constexpr long kSettleMicroseconds = 1'500'000;

// The mpv side of the idle rows: its window shown, nothing played.
void mpvIdlePeak(Session &session, const char *key) {
    const std::unique_ptr<MpvPlayer> player = session.startMpv();
    if (!player) {
        session.results.failed("mpv start");
        return;
    }
    napMicroseconds(kSettleMicroseconds);
    if (const auto peak = peakRssKiB(player->process.pid())) {
        session.results.addPeak(key, false, *peak);
    }
    player->quit();
}

} // namespace

void measureStartup(Session &session, int rep) {
    Results &results = session.results;
    auto program = [&] {
        session.x.resetMaps();
        Process varnopi;
        const Ns start = now();
        if (!varnopi.start({session.options.program}, session.log)) {
            results.failed("starting " + session.options.program);
            return;
        }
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
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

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
            if (report.values[1] != MediaSet::kDropNames) {
                results.failed("drop took " + std::to_string(report.values[1]) + " names");
            }
            results.add("drop", true, toMs(report.values[0]));
        }
    };
    if (!session.sampler.sample(
            turn, [&] { return drops == kDropReps; }, 120 * kSecond)) {
        results.failed("drop scenario");
    }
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
        player->ipc.send({QStringLiteral("get_property"), QStringLiteral("playlist-count")}, 7);
        std::optional<Ns> answered;
        Turn mpvTurn;
        mpvTurn.child = &player->process;
        mpvTurn.ipc = &player->ipc;
        mpvTurn.onMessage = [&](const MpvIpc::Message &message) {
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
        bool done = false;
        turn.onReport = [&](const Message &report) {
            if (report.what == Report::Peak) {
                results.addPeak("rss-idle", true, report.values[0], report.values[1]);
                done = true;
            }
        };
        if (!session.sampler.sample(
                turn, [&] { return done; }, 30 * kSecond)) {
            results.failed("idle scenario");
        }
        child.waitForExit(10 * kSecond);
        child.stop();
    };
    auto mpv = [&] { mpvIdlePeak(session, "rss-idle"); };
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

} // namespace bench
