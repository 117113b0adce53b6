// The groups that play video: first frames, a continuous run, a long playback.
#include "Groups.h"

#include "Session.h"
#include "Stats.h"

#include <algorithm>

namespace bench {
namespace {

// The mpv side started with its idle window, given a moment to settle as the program's side is.
std::unique_ptr<MpvPlayer> settledMpv(Session &session, Results &results) {
    // A failed start is recorded here, so callers only return on null and do not count it again.
    std::unique_ptr<MpvPlayer> player = session.startMpv();
    if (!player) {
        results.failed("mpv start");
        return nullptr;
    }
    // Half a second, the same wait the child's Program constructor ends with before its first
    // click is timed.
    napMicroseconds(500'000);
    return player;
}

// How long the first file plays before the second double-click.
constexpr int kPlayMs = 4000;

// What each of the twenty entries of a run shows first, in order.
FirstFrames runFrames() {
    FirstFrames frames;
    for (int k = 0; k < MediaSet::kRunEntries; ++k) {
        frames.expected.push_back(markColour(k));
    }
    return frames;
}

} // namespace

// Times a click to the first picture twice: once with no file open yet, once while the first file
// still plays. Both sides stamp a click, then watch the probed pixel for red (first file) and
// green (second). Each lambda makes its process and its state afresh, so nothing carries over
// between calls.
void measureFirstFrame(Session &session, int rep) {
    Results &results = session.results;
    const std::string first = session.media.long320();
    // Green, and larger: the window grows for it, and its first frame counts once it is up at
    // its full size.
    const std::string second = session.media.mark720();

    auto program = [&] {
        Process child;
        // The child does the clicking by itself: it plays the first file for kPlayMs from its
        // first report of running, then opens the second. The driver only listens and watches the
        // screen.
        if (!session.startScenario(child,
                                   {"first-frame", first, second, std::to_string(kPlayMs)})) {
            results.failed("first-frame scenario");
            return;
        }
        // Empty means not seen yet. Click times come from the child and colour times from the
        // driver; they can be subtracted because the child stamps its reports with
        // CLOCK_MONOTONIC, which all processes share.
        std::optional<Ns> click, click2, red, green;
        // The program's own account of each: reported running, first frame put on the screen.
        std::optional<Ns> running, running2, drawn, exposed;
        Turn turn;
        turn.child = &child;
        turn.onReport = [&](const Message &report) {
            switch (report.what) {
            case Report::Click:
                click = report.values[0];
                break;
            case Report::Running:
                (click2 ? running2 : running) = report.values[0];
                break;
            case Report::Drawn:
                // The child tells of one drawn frame only. If that comes after the second click it
                // is dropped, drawn stays empty, and the three figures that depend on it are left
                // out below.
                if (!click2) {
                    drawn = report.values[0];
                }
                break;
            case Report::Exposed:
                exposed = report.values[0];
                break;
            case Report::Player:
                turn.window = static_cast<xcb_window_t>(report.values[0]);
                break;
            case Report::Peak:
                // The child sends its peak just before the second click, so the larger file has no
                // part in it. The second value is the toolkit's share.
                results.addPeak("rss-320", true, report.values[0], report.values[1]);
                break;
            case Report::SecondClick:
                // From here on green counts and a report of running belongs to the second file.
                // The probe moves at the same time, to a point that suits the larger window.
                click2 = report.values[0];
                turn.probeX = kFullSizeProbeX;
                turn.probeY = kFullSizeProbeY;
                break;
            default:
                break;
            }
        };
        turn.onColour = [&](Colour colour, Ns at) {
            // Only the first sighting of each colour is kept. Green is ignored until the second
            // click is known, so the subtraction below always has both of its ends.
            if (!red && colour == Colour::Red) {
                red = at;
            } else if (click2 && !green && colour == Colour::Green) {
                green = at;
            }
        };
        // Seeing green ends the wait, but click and red must be there too before they are
        // dereferenced. The 40 seconds have to cover the four seconds of play as well as both
        // openings.
        if (!session.sampler.sample(
                turn, [&] { return green.has_value(); }, 40 * kSecond) ||
            !click || !red) {
            results.failed("program first frame");
            return;
        }
        results.add("first-frame", true, toMs(*red - *click));
        results.add("first-frame-open", true, toMs(*green - *click2));
        // Its own account may come in after the frame was seen. (A frame put up after the
        // second click may still be the first file's: only the first click's is told.)
        session.sampler.sample(
            turn, [&] { return running2.has_value(); }, 5 * kSecond);
        if (exposed) {
            results.add("ff-exposed", true, toMs(*exposed - *click));
        }
        if (running && drawn && running2) {
            results.add("ff-running", true, toMs(*running - *click));
            results.add("ff-drawn", true, toMs(*drawn - *click));
            results.add("ff-open-running", true, toMs(*running2 - *click2));
        }
        // The child leaves its event loop 2.5 seconds after the second click, so it normally ends
        // by itself well within this time.
        child.waitForExit(10 * kSecond);
    };
    auto mpv = [&] {
        const std::unique_ptr<MpvPlayer> player = settledMpv(session, results);
        if (!player) {
            return;
        }
        std::optional<Ns> red, green, click2, restart, restart2;
        Turn turn = player->turn();
        // mpv sends playback-restart when playback begins after a load, which makes it the
        // counterpart of the program's report of running. Whether click2 is set decides which file
        // it is counted for.
        turn.onMessage = [&](const MpvIpc::Message &message) {
            if (eventName(message.json) == QLatin1String("playback-restart")) {
                (click2 ? restart2 : restart) = message.at;
            }
        };
        turn.onColour = [&](Colour colour, Ns at) {
            if (!red && colour == Colour::Red) {
                red = at;
            } else if (click2 && !green && colour == Colour::Green) {
                green = at;
            }
        };
        // Taken before the command is sent, so the time the request spends on its way to mpv is
        // part of the figure.
        const Ns click = now();
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(first)});
        if (!session.sampler.sample(
                turn, [&] { return red.has_value(); }, 30 * kSecond)) {
            results.failed("mpv first frame");
            player->quit();
            return;
        }
        // The four seconds count from the moment red was seen. Sampling instead of sleeping keeps
        // mpv's messages and the screen being read; the 8-second limit is only a backstop, as the
        // condition holds after four.
        const Ns playUntil = now() + kPlayMs * kMs;
        session.sampler.sample(
            turn, [&] { return now() >= playUntil; }, 2 * kPlayMs * kMs);
        // Read before the second file is loaded: a peak never falls again, so the 720 file would
        // otherwise count under the 320 key.
        if (const auto peak = peakRssKiB(player->process.pid())) {
            results.addPeak("rss-320", false, *peak);
        }
        turn.probeX = kFullSizeProbeX;
        turn.probeY = kFullSizeProbeY;
        // Must be set before the command goes out, because both callbacks use it to tell the
        // second file from the first.
        click2 = now();
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(second)});
        if (!session.sampler.sample(
                turn, [&] { return green.has_value(); }, 30 * kSecond)) {
            results.failed("mpv second first frame");
        } else {
            // Times are added only once both files were seen, so a failed repetition leaves no
            // half pair; its peak is already recorded by then.
            results.add("first-frame", false, toMs(*red - click));
            results.add("first-frame-open", false, toMs(*green - *click2));
            if (restart && restart2) {
                results.add("ff-running", false, toMs(*restart - click));
                results.add("ff-open-running", false, toMs(*restart2 - *click2));
            }
        }
        player->quit();
    };
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

// Plays all the clips in one go and derives the overhead and the gaps from the start, the end and
// the first frame of each entry. Both sides use the same record step, so their figures are worked
// out alike.
void measureRun(Session &session, int rep) {
    Results &results = session.results;
    const MediaSet &media = session.media;
    constexpr int entries = MediaSet::kRunEntries;
    // Per entry: the time beyond the media's own length; and from the moment entry k would have
    // ended (its first frame plus its length) to the first frame of entry k+1.
    auto record = [&](bool program, Ns start, Ns end, const FirstFrames &frames) {
        // For example, a run of 62,000 ms over 20 entries lasting 60 s together gives 2,000 / 20 =
        // 100 ms per entry.
        results.add("run-overhead", program,
                    (toMs(end - start) - media.runLength() * 1000.0) /
                        static_cast<double>(entries));
        results.add("run-first", program, toMs(frames.seen.front() - start));
        std::vector<double> gaps;
        for (std::size_t k = 0; k + 1 < frames.seen.size(); ++k) {
            // If a 3 s clip's first frame is followed by the next one's 3,050 ms later, the gap is
            // 50 ms. It is negative when the next frame comes early.
            gaps.push_back(toMs(frames.seen[k + 1] - frames.seen[k]) -
                           media.runLengths()[k] * 1000.0);
        }
        results.add("gap-median", program, median(gaps));
        // Needs at least one gap, hence two frames seen; both callers check that the frames are
        // complete first.
        results.add("gap-worst", program, *std::max_element(gaps.begin(), gaps.end()));
    };

    auto program = [&] {
        Process child;
        std::vector<std::string> args{"run"};
        args.insert(args.end(), media.runClips().begin(), media.runClips().end());
        if (!session.startScenario(child, args)) {
            results.failed("run scenario");
            return;
        }
        std::optional<Ns> click, end;
        FirstFrames frames = runFrames();
        Turn turn;
        turn.child = &child;
        turn.onReport = [&](const Message &report) {
            if (report.what == Report::Click) {
                click = report.values[0];
            } else if (report.what == Report::Player) {
                turn.window = static_cast<xcb_window_t>(report.values[0]);
            } else if (report.what == Report::End) {
                end = report.values[0];
            }
        };
        turn.onColour = [&](Colour colour, Ns at) { frames.feed(colour, at); };
        // The end alone is not enough: a run can finish with a colour missed, and then the gaps
        // would pair the wrong entries. The failure text tells how many were seen.
        if (!session.sampler.sample(
                turn, [&] { return end.has_value(); }, 90 * kSecond) ||
            !click || !frames.complete()) {
            results.failed("program run (" + std::to_string(frames.seen.size()) +
                           " first frames seen)");
            return;
        }
        record(true, *click, *end, frames);
        child.waitForExit(10 * kSecond);
    };
    auto mpv = [&] {
        const std::unique_ptr<MpvPlayer> player = settledMpv(session, results);
        if (!player) {
            return;
        }
        FirstFrames frames = runFrames();
        int ends = 0;
        std::optional<Ns> end;
        Turn turn = player->turn();
        turn.onColour = [&](Colour colour, Ns at) { frames.feed(colour, at); };
        turn.onMessage = [&](const MpvIpc::Message &message) {
            // Only end-file events raise the count, and the comparison holds once, at the last
            // entry, so end is set a single time.
            if (eventName(message.json) == QLatin1String("end-file") && ++ends == entries) {
                end = message.at;
            }
        };
        const Ns start = now();
        // The first entry replaces and so starts playing at once; the others queue behind it,
        // leaving the moves between entries to mpv itself.
        for (int k = 0; k < entries; ++k) {
            player->ipc.send({QStringLiteral("loadfile"),
                              QString::fromStdString(media.runClips()[static_cast<std::size_t>(k)]),
                              k == 0 ? QStringLiteral("replace") : QStringLiteral("append")});
        }
        if (!session.sampler.sample(
                turn, [&] { return end.has_value(); }, 90 * kSecond) ||
            !frames.complete()) {
            results.failed("mpv run (" + std::to_string(frames.seen.size()) +
                           " first frames seen)");
        } else {
            record(false, start, *end, frames);
        }
        player->quit();
    };
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

// Measures CPU use over one playback as the difference between two readings, divided by the time
// between them. Screen colours play no part: reports and events alone mark the start and the end.
void measurePlayback(Session &session, int rep) {
    Results &results = session.results;
    const std::string file = session.media.long720();
    struct Span {
        Ns start = 0;
        double cpu = 0.0;
        double xCpu = 0.0;
    };
    // Gives 0 without an X server process to read; record then leaves the xcpu-720 row out instead
    // of adding a zero.
    auto xCpu = [&] { return session.xServer ? cpuSeconds(*session.xServer).value_or(0.0) : 0.0; };
    auto record = [&](bool program, const Span &from, Ns end, double cpu, double serverCpu) {
        // Seconds of CPU per second of playback: 12 s used over 60 s gives 0.2, a fifth of one
        // core. Several busy threads can take it above 1.
        const double seconds = static_cast<double>(end - from.start) / static_cast<double>(kSecond);
        results.add("cpu-720", program, (cpu - from.cpu) / seconds);
        if (session.xServer) {
            results.add("xcpu-720", program, (serverCpu - from.xCpu) / seconds);
        }
    };

    auto program = [&] {
        Process child;
        if (!session.startScenario(child, {"playback", file})) {
            results.failed("playback scenario");
            return;
        }
        std::optional<Span> running;
        bool ended = false;
        Turn turn;
        turn.child = &child;
        turn.onReport = [&](const Message &report) {
            const auto &v = report.values;
            // Only the first report of running opens the span, so a later one cannot shorten it.
            // The child gives its CPU time in microseconds: 2,500,000 becomes 2.5 s.
            if (report.what == Report::Running && !running) {
                running = Span{v[0], static_cast<double>(v[1]) / 1e6, xCpu()};
            } else if (report.what == Report::Peak && running) {
                results.addPeak("rss-720", true, v[0], v[1]);
            } else if (report.what == Report::End && running) {
                // The child sends its peak ahead of this report, which matters because setting
                // ended stops the sampling.
                record(true, *running, v[0], static_cast<double>(v[1]) / 1e6, xCpu());
                ended = true;
            }
        };
        if (!session.sampler.sample(
                turn, [&] { return ended; }, 60 * kSecond)) {
            results.failed("program playback");
        }
        child.waitForExit(10 * kSecond);
    };
    auto mpv = [&] {
        const std::unique_ptr<MpvPlayer> player = settledMpv(session, results);
        if (!player) {
            return;
        }
        const pid_t pid = player->process.pid();
        std::optional<Span> running;
        bool ended = false;
        Turn turn = player->turn();
        turn.onMessage = [&](const MpvIpc::Message &message) {
            const QString event = eventName(message.json);
            if (event == QLatin1String("playback-restart") && !running) {
                running = Span{message.at, cpuSeconds(pid).value_or(0.0), xCpu()};
            } else if (event == QLatin1String("end-file") && running) {
                // mpv's CPU time and peak are read from outside by pid, so this must happen while
                // the process still lives, before quit below.
                record(false, *running, message.at, cpuSeconds(pid).value_or(0.0), xCpu());
                if (const auto peak = peakRssKiB(pid)) {
                    results.addPeak("rss-720", false, *peak);
                }
                ended = true;
            }
        };
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(file)});
        if (!session.sampler.sample(
                turn, [&] { return ended; }, 60 * kSecond)) {
            results.failed("mpv playback");
        }
        player->quit();
    };
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

} // namespace bench
