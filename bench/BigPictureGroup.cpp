// Big pictures: clips as large as the screen, full screen, played for a few seconds by each
// side: the frames put up, the CPU taken, and how long the program's interface thread takes to
// answer meanwhile.
#include "Groups.h"

#include "Session.h"
#include "Stats.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QVariant>

#include <algorithm>
#include <array>
#include <map>

namespace bench {
namespace {

// The measured span, used by both sides: the program's scenario gets it as an argument, and mpv's
// two readings are taken this far apart.
constexpr int kSeconds = 6;
// Counted from the end of one read to the start of the next, so a slow answer delays the following
// read instead of piling up on it.
constexpr Ns kProbeEvery = 40 * kMs;

struct Clip {
    // Ends the row keys, as in "bp-fps-1080p60", so it must differ from clip to clip.
    std::string tag; // in the row keys
    int width;
    int height;
    int rate;
    bool fullScreen;
};

const std::vector<Clip> &clips() {
    static const std::vector<Clip> all{
        {"1080p60", 1920, 1080, 60, true},
        {"2160p30", 3840, 2160, 30, true},
        // The engine draws in place only into lines of a multiple of 64 bytes: a window 1278
        // pixels wide beside one of 1280.
        {"1278", 1278, 720, 30, false},
        {"1280", 1280, 720, 30, false},
    };
    return all;
}

// A property of the program's read over the session bus, as a desktop applet would: answered
// on its interface thread. The time the answer took, in ms.
std::optional<double> answerMs() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.varnopi"), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume");
    const Ns start = now();
    // Blocks this thread without running an event loop, for 2 s at most. A timeout or an error
    // reply gives no value, so it does not enter the medians as a time.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return std::nullopt;
    }
    return toMs(now() - start);
}

// Samples in stretches that end at each probe's time, so that the blocking bus read falls between
// two stretches and not inside one. The reports move `click`, `running` and `ended` on, and these
// decide where a read's time is put.
void programSide(Session &session, const Clip &clip, const std::string &file) {
    Results &results = session.results;
    Process child;
    if (!session.startScenario(
            child, {"big-picture", file, std::to_string(kSeconds), clip.fullScreen ? "1" : "0"})) {
        results.failed("big-picture scenario");
        return;
    }
    std::optional<Ns> click;
    std::optional<double> running; // CPU s at the start of the span
    bool ended = false;
    std::vector<double> idle;
    std::vector<double> playing;
    Turn turn;
    turn.child = &child;
    turn.onReport = [&](const Message &report) {
        const auto &v = report.values;
        switch (report.what) {
        case Report::Click:
            click = v[0];
            break;
        case Report::Running:
            // The report gives the CPU time in microseconds.
            running = static_cast<double>(v[1]) / 1e6;
            break;
        case Report::Frames:
            // Frames over the span's own length as reported: 180 frames in 6 s give 30 a second.
            results.add("bp-fps-" + clip.tag, true,
                        static_cast<double>(v[0]) * kSecond / static_cast<double>(v[1]));
            break;
        case Report::End:
            // Without the reading at the start there is nothing to subtract, so no CPU row is
            // added. 3 s of CPU over the 6 s span give 0.5, half of one core.
            if (running) {
                results.add("bp-cpu-" + clip.tag, true,
                            (static_cast<double>(v[1]) / 1e6 - *running) / kSeconds);
            }
            ended = true;
            break;
        default:
            break;
        }
    };
    Ns nextProbe = now() + 500 * kMs;
    while (!ended) {
        if (!session.sampler.sample(
                turn, [&] { return ended || now() >= nextProbe; }, 60 * kSecond)) {
            results.failed("program big picture " + clip.tag);
            return;
        }
        if (ended) {
            break;
        }
        // Idle reads before the click; reads while playing only over the measured span.
        const bool wanted = !click || running;
        // Decided before the read, which is made in any case. Times between the click and the
        // Running report belong neither to idling nor to steady playing and are dropped.
        if (const std::optional<double> ms = answerMs(); ms && wanted && !ended) {
            (click ? playing : idle).push_back(*ms);
        }
        nextProbe = now() + kProbeEvery;
    }
    // The windowed clips add no idle row; their reads before the click are left out.
    if (!idle.empty() && clip.fullScreen) {
        results.add("bp-answer-idle", true, median(idle));
    }
    if (!playing.empty()) {
        results.add("bp-answer-" + clip.tag, true, median(playing));
        results.add("bp-answer-max-" + clip.tag, true,
                    *std::max_element(playing.begin(), playing.end()));
    }
    child.waitForExit(10 * kSecond);
}

// mpv at one output: the frames it put up (those it played less those it dropped) and its CPU.
void mpvSide(Session &session, const Clip &clip, const std::string &file, MpvOutput output) {
    Results &results = session.results;
    std::vector<std::string> extra{"--ao=null"};
    if (clip.fullScreen) {
        extra.emplace_back("--fs");
    }
    // Set before the start, so that the session and the new player agree on the output.
    session.useMpvOutput(output);
    const std::unique_ptr<MpvPlayer> player = session.startMpv(extra, output);
    if (!player) {
        results.failed("mpv start");
        return;
    }
    napMicroseconds(500'000);
    const pid_t pid = player->process.pid();
    std::optional<Ns> restart;
    // One end of the measured span. ask() fills in the time and the CPU at once; the values follow
    // as mpv answers.
    struct Reading {
        Ns at = 0;
        double cpu = 0.0;
        std::map<int, double> values; // by request id
    };
    std::array<Reading, 2> readings;
    const std::array<const char *, 2> properties{"estimated-frame-number", "frame-drop-count"};
    auto ask = [&](int which) {
        readings[which].at = now();
        readings[which].cpu = cpuSeconds(pid).value_or(0.0);
        for (int p = 0; p < 2; ++p) {
            // The id tells where the answer belongs: reading 0 uses 1 and 2, reading 1 uses 11 and
            // 12. Dividing by 10 gives the reading, the remainder the property.
            player->ipc.send({QStringLiteral("get_property"), QLatin1String(properties[p])},
                             1 + which * 10 + p);
        }
    };
    int asked = 0;
    Turn turn = player->turn();
    turn.onMessage = [&](const MpvIpc::Message &message) {
        if (eventName(message.json) == QLatin1String("playback-restart") && !restart) {
            restart = message.at;
        }
        const int id = message.json.value(QStringLiteral("request_id")).toInt();
        // An answer without data leaves its value out, so the reading stays short of two values
        // and the result is not computed. Ids of 0 belong to events and to commands that asked for
        // nothing.
        if (id > 0 && message.json.contains(QStringLiteral("data"))) {
            readings[id / 10].values[id % 10] =
                message.json.value(QStringLiteral("data")).toDouble();
        }
    };
    player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(file)});
    const bool done = session.sampler.sample(
        turn,
        [&] {
            // The first reading waits until one second after playback began, which keeps the start
            // of the clip out of the span.
            if (restart && asked == 0 && now() >= *restart + kSecond) {
                ask(asked++);
            } else if (asked == 1 && now() >= readings[0].at + kSeconds * kSecond) {
                ask(asked++);
            }
            // Only the second reading's answers are waited for here; those of the first are
            // checked after the sampling.
            return asked == 2 && readings[1].values.size() == 2;
        },
        40 * kSecond);
    if (!done || readings[0].values.size() != 2) {
        results.failed("mpv big picture " + clip.tag);
    } else {
        const double seconds =
            static_cast<double>(readings[1].at - readings[0].at) / static_cast<double>(kSecond);
        // Both counters run from the start of the file, so only their growth counts: frame numbers
        // from 30 to 210 and drops from 0 to 6 give 180 - 6 = 174 frames, or 29 a second over 6 s.
        const double shown = (readings[1].values[1] - readings[0].values[1]) -
                             (readings[1].values[2] - readings[0].values[2]);
        results.add("bp-fps-" + clip.tag, false, shown / seconds);
        results.add("bp-cpu-" + clip.tag, false, (readings[1].cpu - readings[0].cpu) / seconds);
    }
    player->quit();
}

} // namespace

void measureBigPicture(Session &session, int rep) {
    for (const Clip &clip : clips()) {
        const std::optional<std::string> file =
            session.media.bigClip(clip.width, clip.height, clip.rate);
        // One clip that cannot be made is recorded as a failure and the others are still measured.
        if (!file) {
            session.results.failed("making the clip " + clip.tag);
            continue;
        }
        auto program = [&] { programSide(session, clip, *file); };
        auto mpv = [&] {
            mpvSide(session, clip, *file, MpvOutput::X11);
            mpvSide(session, clip, *file, MpvOutput::Default);
            // The session outlives this clip, so the output is put back for whatever is measured
            // next.
            session.useMpvOutput(MpvOutput::X11);
        };
        inTurns(rep, program, mpv);
    }
}

} // namespace bench
