// The sound at the joins of a run, recorded through a private sound server.
#include "Groups.h"

#include "Session.h"
#include "SoundServer.h"
#include "Stats.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

// Before a side starts, and after its last file ended: what is still on its way to the sink.
constexpr long kLeadMicroseconds = 300'000;
constexpr long kDrainMicroseconds = 500'000;

// Turns {0, 12.5} into " 0.00 12.50"; the leading space lets the caller append it straight to a
// label.
std::string listed(const std::vector<double> &values) {
    std::string text;
    for (const double value : values) {
        char number[32];
        std::snprintf(number, sizeof number, " %.2f", value);
        text += number;
    }
    return text.empty() ? std::string(" none") : text;
}

// The program playing the tones as a run ("連続再生").
bool programPlays(Session &session, const std::vector<std::string> &env) {
    Process child;
    std::vector<std::string> args{"sound-run"};
    args.insert(args.end(), session.media.tones().begin(), session.media.tones().end());
    if (!session.startScenario(child, args, env)) {
        session.results.failed("sound run scenario");
        return false;
    }
    bool ended = false;
    Turn turn;
    turn.child = &child;
    // Once seen, the end sticks, whatever reports follow it in the same pass.
    turn.onReport = [&](const Message &report) { ended = ended || report.what == Report::End; };
    if (!session.sampler.sample(
            turn, [&] { return ended; }, 60 * kSecond)) {
        session.results.failed("program sound run");
        return false;
    }
    // The run already counts as played; this gives the process up to ten seconds to finish while
    // the recorder is still running.
    child.waitForExit(10 * kSecond);
    return true;
}

// mpv playing the tones as one playlist, without a window.
bool mpvPlays(Session &session, const std::vector<std::string> &env, bool gapless) {
    const std::vector<std::string> &tones = session.media.tones();
    // The environment carries PULSE_SERVER, so this output reaches the private server and not the
    // machine's own.
    std::vector<std::string> extra{"--ao=pulse"};
    if (gapless) {
        extra.push_back("--gapless-audio=yes");
    }
    const std::unique_ptr<MpvPlayer> player = session.startMpv(extra, false, env);
    if (!player) {
        session.results.failed("mpv start for sound");
        return false;
    }
    int ends = 0;
    Turn turn = player->turn();
    turn.onMessage = [&](const MpvIpc::Message &message) {
        // Each playlist entry ends with one such event, so with three tones the third one
        // completes the run.
        ends += eventName(message.json) == QLatin1String("end-file") ? 1 : 0;
    };
    for (std::size_t k = 0; k < tones.size(); ++k) {
        // The first file starts playing at once, and the others are queued behind it while it
        // plays.
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(tones[k]),
                          k == 0 ? QStringLiteral("replace") : QStringLiteral("append")});
    }
    const bool done = session.sampler.sample(
        turn, [&] { return ends == static_cast<int>(tones.size()); }, 60 * kSecond);
    if (!done) {
        session.results.failed("mpv sound run");
    }
    // Gives sound still in mpv's buffers time to reach the sink before it is told to quit; the
    // drain in record() comes on top of this.
    napMicroseconds(kDrainMicroseconds);
    player->quit();
    return done;
}

} // namespace

// Each run plays the same tones into the null sink while its monitor is recorded to a raw file,
// and readJoins finds the gaps in that file afterwards. The server must already be running.
void measureSound(Session &session, SoundServer &server, int rep) {
    Results &results = session.results;
    const int files = static_cast<int>(session.media.tones().size());
    // The nominal length of one tone: readJoins expects the joins at multiples of it, counted in
    // sound heard.
    const double fileMs = MediaSet::kToneSeconds * 1000.0;
    const std::vector<std::string> env = server.clientEnvironment();

    // What the sink heard while PLAY ran.
    auto record = [&](const std::string &what,
                      const std::function<bool()> &play) -> std::optional<Joins> {
        // Repetition and run are both in the name, as in sound-0-mpv.raw, so no recording
        // overwrites another.
        const std::string file =
            session.media.folder() + "/sound-" + std::to_string(rep) + "-" + what + ".raw";
        Process recorder;
        if (!server.startRecording(recorder, file)) {
            results.failed("recording " + what);
            return std::nullopt;
        }
        // The recorder has to be listening before the first tone. The extra silence does no harm,
        // as readJoins cuts it off at both ends.
        napMicroseconds(kLeadMicroseconds);
        const bool played = play();
        napMicroseconds(kDrainMicroseconds);
        recorder.stop();
        if (!played) {
            // Both play functions have told of their own failure by now, so counting it here would
            // count it twice.
            return std::nullopt;
        }
        std::optional<Joins> joins = readJoins(file, files, fileMs);
        if (!joins) {
            results.failed(what + ": no sound recorded");
        } else {
            progress(what + ": silence at the joins (ms)" + listed(joins->joinMs) +
                     "; elsewhere (starved)" + listed(joins->dropoutMs));
        }
        return joins;
    };
    auto add = [&](const std::string &key, bool program, const Joins &joins) {
        // The longest silence at a join. This needs at least two tones: joinMs has files - 1
        // entries, and max_element must have one to point at.
        results.add("sound-worst" + key, program,
                    *std::max_element(joins.joinMs.begin(), joins.joinMs.end()));
        // Sound heard less sound sent: two files of 1000 ms heard as 1990 ms give -10, so below
        // zero sound was lost and above zero some was added.
        results.add("sound-net" + key, program, joins.soundMs - files * fileMs);
        // The program's one recording is added under both keys, so its dropouts are counted under
        // the plain key alone.
        if (key.empty()) {
            results.add("sound-dropouts", program, static_cast<double>(joins.dropoutMs.size()));
        }
    };

    auto program = [&] {
        if (const auto joins = record("program", [&] { return programPlays(session, env); })) {
            // One run serves both rows, set against mpv without and with --gapless-audio.
            add("", true, *joins);
            add("-gapless", true, *joins);
        }
    };
    auto mpv = [&] {
        if (const auto joins = record("mpv", [&] { return mpvPlays(session, env, false); })) {
            add("", false, *joins);
        }
        if (const auto joins =
                record("mpv-gapless", [&] { return mpvPlays(session, env, true); })) {
            add("-gapless", false, *joins);
        }
    };
    inTurns(rep, program, mpv);
}

} // namespace bench
