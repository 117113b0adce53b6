// The cost of a list of 32767 entries: memory, "リストクリア", the last entry, a run at its end.
#include "Groups.h"

#include "Session.h"
#include "Stats.h"

#include <algorithm>

namespace bench {
namespace {

// The wait before each reading of mpv's resident memory, so that start-up or the loading of the
// list has time to finish first.
constexpr long kSettleMicroseconds = 1'500'000;
constexpr int kEntries = MediaSet::kDropNames;
constexpr int kRunEntries = MediaSet::kRunEntries;

// What the first, the last entry and the run across the last twenty show first.
struct Watch {
    // On the second entry (which shows the player window), on the first, on the last, the start
    // of the run.
    std::vector<Ns> clicks;
    // Each is set once, at the earliest sighting in its own phase, and stays empty if the colour
    // never showed.
    std::optional<Ns> middle, first, last;
    FirstFrames run;

    // The run is complete only when the mark colours of its entries have been seen, entry k
    // showing markColour(k).
    Watch() {
        for (int k = 0; k < kRunEntries; ++k) {
            run.expected.push_back(markColour(k));
        }
    }
    void click(Ns at) { clicks.push_back(at); }
    // The number of clicks so far tells which entry is awaited: Blue after the first click, Red
    // after the second, the last mark colour after the third. After the fourth everything goes to
    // the run. The clicks must therefore come in exactly this order, and a colour left over from
    // an earlier phase is ignored unless it is the one awaited now.
    void feed(Colour colour, Ns at) {
        const std::size_t phase = clicks.size();
        if (phase == 1 && !middle && colour == Colour::Blue) {
            middle = at;
        } else if (phase == 2 && !first && colour == Colour::Red) {
            first = at;
        } else if (phase == 3 && !last && colour == markColour(kRunEntries - 1)) {
            last = at;
        } else if (phase == 4) {
            run.feed(colour, at);
        }
    }
};

// Time beyond the media and the gaps between entries, as the run group has them.
void recordRun(Session &session, bool program, Ns start, Ns end, const FirstFrames &frames) {
    // Callers check frames.complete() first: front() and the largest gap below need the sightings
    // to be there. The overhead is spread over the entries: 20 entries holding 10 s of media that
    // take 10.4 s give (10400 - 10000) / 20 = 20 ms each.
    const MediaSet &media = session.media;
    Results &results = session.results;
    results.add("big-run-overhead", program,
                (toMs(end - start) - media.runLength() * 1000.0) / kRunEntries);
    results.add("big-run-first", program, toMs(frames.seen.front() - start));
    std::vector<double> gaps;
    for (std::size_t k = 0; k + 1 < frames.seen.size(); ++k) {
        // From one entry's first frame to the next one's, less the entry's own length: 530 ms for
        // an entry of 0.5 s is a gap of 30 ms. The last entry has no successor and so no gap.
        gaps.push_back(toMs(frames.seen[k + 1] - frames.seen[k]) - media.runLengths()[k] * 1000.0);
    }
    results.add("big-gap-median", program, median(gaps));
    results.add("big-gap-worst", program, *std::max_element(gaps.begin(), gaps.end()));
}

// The child process plays the scenario by itself and tells its steps as reports; this side only
// notes their times and matches them with the colours sampled from the screen.
void programSide(Session &session) {
    Results &results = session.results;
    Process child;
    if (!session.startScenario(child, {"big-list", session.media.bigList()})) {
        results.failed("big-list scenario");
        return;
    }
    Watch watch;
    std::optional<Ns> end;
    bool cleared = false;
    Turn turn;
    turn.child = &child;
    turn.onReport = [&](const Message &report) {
        const auto &v = report.values;
        switch (report.what) {
        case Report::Listed:
            // A wrong count is recorded as a failure, but the scenario goes on and its other
            // figures are still taken.
            if (v[0] != kEntries) {
                results.failed("big list took " + std::to_string(v[0]) + " entries");
            }
            results.add("big-memory", true, kibToMib(v[1]));
            break;
        case Report::Click:
            watch.click(v[0]);
            break;
        case Report::Player:
            // The window's id is known only once this report comes, so it is put into the turn
            // while sampling is already under way.
            turn.window = static_cast<xcb_window_t>(v[0]);
            break;
        case Report::End:
            end = v[0];
            break;
        case Report::Clear:
            results.add("big-clear", true, toMs(v[0]));
            // A report whose second value is not 0 leaves this false, and the sampling goes on
            // waiting.
            cleared = v[1] == 0;
            break;
        case Report::Error:
            results.failed("big-list scenario error " + std::to_string(v[0]));
            break;
        default:
            break;
        }
    };
    turn.onColour = [&](Colour colour, Ns at) { watch.feed(colour, at); };
    // Clearing is the step that ends the sampling. The clicks are counted afterwards because
    // clicks[1] to clicks[3] are read below without a further check.
    if (!session.sampler.sample(
            turn, [&] { return cleared; }, 180 * kSecond) ||
        watch.clicks.size() != 4) {
        results.failed("big-list scenario");
        return;
    }
    if (watch.first && watch.last) {
        results.add("big-first", true, toMs(*watch.first - watch.clicks[1]));
        results.add("big-last", true, toMs(*watch.last - watch.clicks[2]));
    }
    if (end && watch.run.complete()) {
        recordRun(session, true, watch.clicks[3], *end, watch.run);
    } else {
        results.failed("big-list run (" + std::to_string(watch.run.seen.size()) + " seen)");
    }
    child.waitForExit(10 * kSecond);
}

// Takes the same steps as the program's side, but drives them from here over mpv's IPC connection,
// so the clicks are the moments at which the commands are sent.
void mpvSide(Session &session) {
    Results &results = session.results;
    const std::unique_ptr<MpvPlayer> player = session.startMpv();
    if (!player) {
        results.failed("mpv start");
        return;
    }
    const pid_t pid = player->process.pid();
    napMicroseconds(kSettleMicroseconds);
    // Subtracted from the reading after loading, so the row holds only what the list added.
    const long before = residentKiB(pid).value_or(0);
    Watch watch;
    int ends = 0;
    Ns lastEnd = 0;
    std::optional<Ns> answered;
    Turn turn = player->turn();
    turn.onColour = [&](Colour colour, Ns at) { watch.feed(colour, at); };
    turn.onMessage = [&](const MpvIpc::Message &message) {
        if (eventName(message.json) == QLatin1String("end-file")) {
            ++ends;
            lastEnd = message.at;
        }
        // Only the count asked for after the clearing carries the id 9; the other commands go out
        // with 0.
        if (message.json.value(QStringLiteral("request_id")).toInt() == 9) {
            answered = message.at;
        }
    };
    auto send = [&](const QJsonArray &command, int id = 0) { player->ipc.send(command, id); };
    auto playIndex = [&](int index) {
        // Reset before the command goes out, so that the waits count only the ends that follow it.
        // The click is timed before sending too, which makes the command's way to mpv part of the
        // result.
        ends = 0;
        watch.click(now());
        send({QStringLiteral("playlist-play-index"), index});
    };
    auto wait = [&](const std::function<bool()> &done, const char *what) {
        if (!session.sampler.sample(turn, done, 90 * kSecond)) {
            results.failed(std::string("mpv big list: ") + what);
            return false;
        }
        return true;
    };

    send({QStringLiteral("loadlist"), QString::fromStdString(session.media.bigList()),
          QStringLiteral("append")});
    napMicroseconds(kSettleMicroseconds);
    results.add("big-memory", false, kibToMib(residentKiB(pid).value_or(0) - before));

    // Entries short of the last are stopped once shown, with the list kept: the program plays
    // only them.
    auto stopOnceShown = [&](int index, const std::optional<Ns> &seen) {
        // `seen` is a reference to a field of `watch` that gets its value only during the wait
        // below; a copy would stay empty for ever.
        playIndex(index);
        wait([&] { return seen.has_value(); }, "an entry's first frame");
        send({QStringLiteral("stop"), QStringLiteral("keep-playlist")});
        wait([&] { return ends >= 1; }, "stop");
        napMicroseconds(500'000);
    };
    // Second entry, first, last, then the run: the order Watch counts its clicks in.
    stopOnceShown(1, watch.middle);
    stopOnceShown(0, watch.first);
    playIndex(kEntries - 1);
    wait([&] { return watch.last.has_value(); }, "last entry");
    // The last entry plays out by itself, so no stop is sent; its end must be past before
    // playIndex() resets the count.
    wait([&] { return ends >= 1; }, "last entry's end");
    napMicroseconds(500'000);
    if (watch.first && watch.last) {
        results.add("big-first", false, toMs(*watch.first - watch.clicks[1]));
        results.add("big-last", false, toMs(*watch.last - watch.clicks[2]));
    }
    // With 32767 entries and a run of twenty this is index 32747, and the run covers 32747 to
    // 32766.
    playIndex(kEntries - kRunEntries);
    if (wait([&] { return ends >= kRunEntries; }, "run") && watch.run.complete()) {
        recordRun(session, false, watch.clicks[3], lastEnd, watch.run);
    }
    napMicroseconds(500'000);
    const Ns start = now();
    // The count is asked for right behind the clearing. mpv takes a connection's commands in
    // order, so the answer to the second marks the end of the first.
    send({QStringLiteral("playlist-clear")});
    send({QStringLiteral("get_property"), QStringLiteral("playlist-count")}, 9);
    if (wait([&] { return answered.has_value(); }, "playlist-clear")) {
        results.add("big-clear", false, toMs(*answered - start));
    }
    player->quit();
}

} // namespace

void measureBigList(Session &session, int rep) {
    auto program = [&] { programSide(session); };
    auto mpv = [&] { mpvSide(session); };
    // Each side starts its own process and loads its own list, so nothing carries over from one
    // turn to the next.
    inTurnsAtBothOutputs(session, rep, program, mpv);
}

} // namespace bench
