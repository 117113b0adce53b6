#include "Driver.h"

#include "Measure.h"
#include "MpvIpc.h"
#include "Process.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {
namespace {

constexpr int kRunEntries = 20;
constexpr int kDropNames = 32767;
constexpr int kDropReps = 5;
// Where the colour marks are read: inside the top-left quarter of the picture, which every
// clip fills with one colour, and clear of anything either program draws over the video.
constexpr int kProbeX = 40;
constexpr int kProbeY = 20;
// Every sample loop turn sleeps this long: about a millisecond of resolution, and the X server
// and the players keep nearly all of the two cores.
constexpr long kTurnMicroseconds = 500;

using Colour = XDisplay::Colour;

const std::vector<Colour> kMarks{Colour::Red, Colour::Green, Colour::Blue};

double toMs(Ns ns) {
    return static_cast<double>(ns) / static_cast<double>(kMs);
}

double kibToMib(long long kib) {
    return static_cast<double>(kib) / 1024.0;
}

std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void progress(const std::string &text) {
    std::fprintf(stderr, "bench: %s\n", text.c_str());
}

// The X server this runs on, for the CPU time it spends on each program's pictures.
std::optional<pid_t> xServerPid() {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr) {
        return std::nullopt;
    }
    std::string wanted = display;
    wanted = wanted.substr(0, wanted.find('.'));
    DIR *proc = opendir("/proc");
    if (proc == nullptr) {
        return std::nullopt;
    }
    std::optional<pid_t> found;
    while (dirent *entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        std::ifstream cmdline("/proc/" + std::string(entry->d_name) + "/cmdline");
        std::vector<std::string> args;
        for (std::string arg; std::getline(cmdline, arg, '\0');) {
            args.push_back(arg);
        }
        if (args.empty()) {
            continue;
        }
        const std::string name = args[0].substr(args[0].rfind('/') + 1);
        if ((name == "Xvfb" || name == "Xorg" || name == "X") &&
            std::find(args.begin(), args.end(), wanted) != args.end()) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// The samples of one figure for both programs.
struct Samples {
    std::vector<double> program;
    std::vector<double> mpv;
};

enum class Goal { None, RatioAtMost, ProgramBelow };

struct Row {
    std::string key;
    std::string label;
    std::string unit;
    std::string mpvLabel; // what the mpv side of the row is, when it is not the same action
    Goal goal = Goal::None;
    double goalValue = 0.0;
};

// Runs both sides of one repetition; alternating which goes first keeps slow drifts of the
// machine out of the ratio.
template <typename ProgramSide, typename MpvSide>
void inTurns(int rep, ProgramSide &program, MpvSide &mpv) {
    if (rep % 2 == 0) {
        program();
        mpv();
    } else {
        mpv();
        program();
    }
}

// First appearance of each expected colour, in order: the first frame of each file.
struct FirstFrames {
    std::vector<Colour> expected;
    std::vector<Ns> seen;

    void feed(Colour colour, Ns at) {
        if (seen.size() < expected.size() && colour == expected[seen.size()]) {
            seen.push_back(at);
        }
    }
    bool complete() const { return seen.size() == expected.size(); }
};

class Bench {
public:
    explicit Bench(const Options &options)
        : m_options(options) {}

    int run();

private:
    bool makeMedia();
    bool makeClip(const std::string &name, const std::string &source, const std::string &filter,
                  double seconds);
    std::optional<double> probeDuration(const std::string &file);

    // One turn of sampling: the program's lines, the player's messages, the watched pixel.
    struct Turn {
        Process *child = nullptr;
        // Each line the child prints, split into words.
        std::function<void(const std::vector<std::string> &)> onLine;
        MpvIpc *ipc = nullptr;
        std::function<void(const MpvIpc::Message &)> onMessage;
        xcb_window_t window = 0;
        std::function<void(Colour, Ns)> onColour;
    };
    // Turns until done() holds; false on timeout or when the child ended first.
    bool sample(Turn &turn, const std::function<bool()> &done, Ns timeout);

    struct Mpv {
        Process process;
        MpvIpc ipc;
        xcb_window_t window = 0;
        Ns shownAfter = 0;
    };
    std::unique_ptr<Mpv> startMpv();
    void quitMpv(Mpv &mpv);
    bool startScenario(Process &child, const std::vector<std::string> &args);

    void measureStartup(int rep);
    void measureIdle();
    void measureFirstFrame(int rep);
    void measureRun(int rep);
    void measurePlayback(int rep);
    void measureDrop();

    void add(const std::string &key, bool program, double value) {
        (program ? m_samples[key].program : m_samples[key].mpv).push_back(value);
    }
    void failed(const std::string &what) {
        ++m_failures;
        progress("FAILED: " + what + " (see " + m_log + ")");
    }
    void printTable(double elapsedSeconds);

    Options m_options;
    QTemporaryDir m_dir;
    std::string m_media;
    std::string m_log;
    XDisplay m_x;
    std::optional<pid_t> m_xServer;
    std::map<std::string, Samples> m_samples;
    std::vector<std::string> m_runClips;
    double m_runLength = 0.0;
    std::vector<double> m_runLengths;
    int m_mpvCount = 0;
    int m_failures = 0;
};

bool Bench::makeClip(const std::string &name, const std::string &source, const std::string &filter,
                     double seconds) {
    const std::string length = std::to_string(seconds);
    const std::string video = source + ":duration=" + length + (filter.empty() ? "" : "," + filter);
    // AAC pads its last frame and delays its first, so an AAC clip sounds longer than it
    // says; FLAC holds exactly the samples given.
    const bool exact = name.size() > 4 && name.substr(name.size() - 4) == ".mkv";
    Process ffmpeg;
    const bool started =
        ffmpeg.start({"ffmpeg",       "-nostdin",
                      "-hide_banner", "-loglevel",
                      "error",        "-y",
                      "-f",           "lavfi",
                      "-i",           video,
                      "-f",           "lavfi",
                      "-i",           "sine=frequency=440:sample_rate=48000:duration=" + length,
                      "-c:v",         "libx264",
                      "-preset",      "veryfast",
                      "-pix_fmt",     "yuv420p",
                      "-c:a",         exact ? "flac" : "aac",
                      "-shortest",    m_media + "/" + name},
                     m_log);
    return started && ffmpeg.waitForExit(120 * kSecond) && ffmpeg.exitCode() == 0;
}

std::optional<double> Bench::probeDuration(const std::string &file) {
    Process ffprobe;
    if (!ffprobe.start({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                        "default=noprint_wrappers=1:nokey=1", file},
                       m_log)) {
        return std::nullopt;
    }
    std::string text;
    const Ns until = now() + 30 * kSecond;
    while (now() < until) {
        for (const std::string &line : ffprobe.readLines()) {
            text += line;
        }
        if (!ffprobe.running()) {
            for (const std::string &line : ffprobe.readLines()) {
                text += line;
            }
            break;
        }
        napMicroseconds(2000);
    }
    try {
        return std::stod(text);
    } catch (...) {
        return std::nullopt;
    }
}

bool Bench::makeMedia() {
    // One-second clips whose top-left quarter is red, green or blue: the colour tells which file
    // a frame on the screen belongs to. The rest moves, as video does. Their sound lasts exactly
    // as long as their picture, so that the run's figures hold the players' own time only.
    const std::string box = "drawbox=x=0:y=0:w=iw/2:h=ih/2:t=fill:color=";
    const std::string small = "testsrc2=size=320x240:rate=25";
    const std::vector<std::string> colours{"red", "lime", "blue"};
    for (std::size_t c = 0; c < colours.size(); ++c) {
        if (!makeClip("mark" + std::to_string(c) + ".mkv", small, box + colours[c], 1.0)) {
            return false;
        }
    }
    if (!makeClip("long-320.mp4", small, box + "red", 10.0) ||
        !makeClip("long-720.mp4", "testsrc2=size=1280x720:rate=25", "", 10.0)) {
        return false;
    }
    // Twenty files of the run: copies cost nothing to make and play exactly as encoded ones.
    QDir().mkpath(QString::fromStdString(m_media + "/run"));
    for (int k = 0; k < kRunEntries; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/run/clip%02d.mkv", k);
        const std::string target = m_media + name;
        if (!QFile::copy(QString::fromStdString(m_media + "/mark" + std::to_string(k % 3) + ".mkv"),
                         QString::fromStdString(target))) {
            return false;
        }
        m_runClips.push_back(target);
        const std::optional<double> length = probeDuration(target);
        if (!length) {
            return false;
        }
        m_runLengths.push_back(*length);
        m_runLength += *length;
    }
    // The names mpv's playlist takes in for the comparison with a drop.
    std::ofstream list(m_media + "/names.txt");
    for (int i = 0; i < kDropNames; ++i) {
        list << "/srv/media/ビデオ/clip" << i << ".mp4\n";
    }
    return static_cast<bool>(list);
}

bool Bench::sample(Turn &turn, const std::function<bool()> &done, Ns timeout) {
    const Ns until = now() + timeout;
    while (!done()) {
        if (now() > until) {
            return false;
        }
        if (turn.child != nullptr) {
            const bool alive = turn.child->running();
            const std::vector<std::string> lines = turn.child->readLines();
            if (turn.onLine) {
                for (const std::string &line : lines) {
                    turn.onLine(words(line));
                }
            }
            if (!alive && lines.empty()) {
                return done();
            }
        }
        if (turn.ipc != nullptr) {
            for (const MpvIpc::Message &message : turn.ipc->read()) {
                if (turn.onMessage) {
                    turn.onMessage(message);
                }
            }
        }
        if (turn.window != 0 && turn.onColour) {
            const Colour colour = m_x.colourAt(turn.window, kProbeX, kProbeY);
            turn.onColour(colour, now());
        }
        napMicroseconds(kTurnMicroseconds);
    }
    return true;
}

std::unique_ptr<Bench::Mpv> Bench::startMpv() {
    auto mpv = std::make_unique<Mpv>();
    const std::string socket = m_media + "/mpv" + std::to_string(++m_mpvCount) + ".sock";
    m_x.resetMaps();
    const Ns start = now();
    // Its own defaults but for what has to differ: no configuration, a window from the start,
    // software GL allowed (llvmpipe), and null audio (what the program's engine falls back to
    // without a sound device).
    if (!mpv->process.start({"mpv", "--no-config", "--idle=yes", "--force-window=immediate",
                             "--vo=gpu", "--gpu-sw=yes", "--ao=null", "--really-quiet",
                             "--title=varnopi-bench-mpv", "--input-ipc-server=" + socket},
                            m_log)) {
        return nullptr;
    }
    std::optional<XDisplay::Mapped> mapped;
    Turn turn;
    turn.child = &mpv->process;
    if (!sample(
            turn, [&] { return (mapped = m_x.mappedWindowOf(mpv->process.pid())).has_value(); },
            20 * kSecond)) {
        return nullptr;
    }
    mpv->window = mapped->window;
    mpv->shownAfter = mapped->at - start;
    if (!mpv->ipc.connect(socket, 10 * kSecond)) {
        return nullptr;
    }
    return mpv;
}

void Bench::quitMpv(Mpv &mpv) {
    mpv.ipc.send({QStringLiteral("quit")});
    if (!mpv.process.waitForExit(5 * kSecond)) {
        mpv.process.stop();
    }
}

bool Bench::startScenario(Process &child, const std::vector<std::string> &args) {
    std::vector<std::string> argv{m_options.self, "--scenario"};
    argv.insert(argv.end(), args.begin(), args.end());
    return child.start(argv, m_log);
}

void Bench::measureStartup(int rep) {
    auto program = [&] {
        m_x.resetMaps();
        Process varnopi;
        const Ns start = now();
        if (!varnopi.start({m_options.program}, m_log)) {
            failed("starting " + m_options.program);
            return;
        }
        std::optional<XDisplay::Mapped> mapped;
        Turn turn;
        turn.child = &varnopi;
        if (!sample(
                turn, [&] { return (mapped = m_x.mappedWindowOf(varnopi.pid())).has_value(); },
                20 * kSecond)) {
            failed("program start-up");
            return;
        }
        add("startup", true, toMs(mapped->at - start));
        napMicroseconds(1'500'000);
        if (const auto peak = peakRssKiB(varnopi.pid())) {
            add("rss-idle-list", true, kibToMib(*peak));
        }
        varnopi.stop();
    };
    auto mpv = [&] {
        const std::unique_ptr<Mpv> player = startMpv();
        if (!player) {
            failed("mpv start-up");
            return;
        }
        add("startup", false, toMs(player->shownAfter));
        napMicroseconds(1'500'000);
        if (const auto peak = peakRssKiB(player->process.pid())) {
            add("rss-idle", false, kibToMib(*peak));
            add("rss-idle-list", false, kibToMib(*peak));
        }
        // The list taking in 32767 names: mpv's playlist loaded from a file, until it answers.
        const Ns start = now();
        player->ipc.send({QStringLiteral("loadlist"),
                          QString::fromStdString(m_media + "/names.txt"),
                          QStringLiteral("append")});
        player->ipc.send({QStringLiteral("get_property"), QStringLiteral("playlist-count")}, 7);
        std::optional<Ns> answered;
        Turn turn;
        turn.child = &player->process;
        turn.ipc = &player->ipc;
        turn.onMessage = [&](const MpvIpc::Message &message) {
            if (message.json.value(QStringLiteral("request_id")).toInt() == 7) {
                answered = message.at;
                if (message.json.value(QStringLiteral("data")).toInt() != kDropNames) {
                    failed("mpv playlist count");
                }
            }
        };
        if (sample(
                turn, [&] { return answered.has_value(); }, 20 * kSecond)) {
            add("drop", false, toMs(*answered - start));
        } else {
            failed("mpv loadlist");
        }
        quitMpv(*player);
    };
    inTurns(rep, program, mpv);
}

void Bench::measureIdle() {
    Process child;
    if (!startScenario(child, {"idle"})) {
        failed("idle scenario");
        return;
    }
    Turn turn;
    turn.child = &child;
    bool done = false;
    turn.onLine = [&](const std::vector<std::string> &w) {
        if (w.size() == 2 && w[0] == "hwm") {
            add("rss-idle", true, kibToMib(std::stoll(w[1])));
            done = true;
        }
    };
    if (!sample(
            turn, [&] { return done; }, 30 * kSecond)) {
        failed("idle scenario");
    }
    child.waitForExit(10 * kSecond);
    child.stop();
}

void Bench::measureFirstFrame(int rep) {
    const std::string first = m_media + "/long-320.mp4";
    const std::string second = m_media + "/mark1.mkv"; // green
    constexpr int playMs = 4000;

    auto program = [&] {
        Process child;
        if (!startScenario(child, {"first-frame", first, second, std::to_string(playMs)})) {
            failed("first-frame scenario");
            return;
        }
        std::optional<Ns> click, click2, red, green;
        Turn turn;
        turn.child = &child;
        turn.onLine = [&](const std::vector<std::string> &w) {
            if (w.size() != 2) {
                return;
            }
            if (w[0] == "click") {
                click = std::stoll(w[1]);
            } else if (w[0] == "player") {
                turn.window = static_cast<xcb_window_t>(std::stoull(w[1]));
            } else if (w[0] == "hwm") {
                add("rss-320", true, kibToMib(std::stoll(w[1])));
            } else if (w[0] == "click2") {
                click2 = std::stoll(w[1]);
            }
        };
        turn.onColour = [&](Colour colour, Ns at) {
            if (!red && colour == Colour::Red) {
                red = at;
            } else if (click2 && !green && colour == Colour::Green) {
                green = at;
            }
        };
        if (!sample(
                turn, [&] { return green.has_value(); }, 40 * kSecond) ||
            !click || !red) {
            failed("program first frame");
            return;
        }
        add("first-frame", true, toMs(*red - *click));
        add("first-frame-open", true, toMs(*green - *click2));
        child.waitForExit(10 * kSecond);
    };
    auto mpv = [&] {
        const std::unique_ptr<Mpv> player = startMpv();
        if (!player) {
            failed("mpv start");
            return;
        }
        napMicroseconds(500'000);
        std::optional<Ns> red, green, click2;
        Turn turn;
        turn.child = &player->process;
        turn.ipc = &player->ipc;
        turn.window = player->window;
        turn.onColour = [&](Colour colour, Ns at) {
            if (!red && colour == Colour::Red) {
                red = at;
            } else if (click2 && !green && colour == Colour::Green) {
                green = at;
            }
        };
        const Ns click = now();
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(first)});
        if (!sample(
                turn, [&] { return red.has_value(); }, 30 * kSecond)) {
            failed("mpv first frame");
            quitMpv(*player);
            return;
        }
        const Ns playUntil = now() + playMs * kMs;
        sample(
            turn, [&] { return now() >= playUntil; }, 2 * playMs * kMs);
        if (const auto peak = peakRssKiB(player->process.pid())) {
            add("rss-320", false, kibToMib(*peak));
        }
        click2 = now();
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(second)});
        if (!sample(
                turn, [&] { return green.has_value(); }, 30 * kSecond)) {
            failed("mpv second first frame");
        } else {
            add("first-frame", false, toMs(*red - click));
            add("first-frame-open", false, toMs(*green - *click2));
        }
        quitMpv(*player);
    };
    inTurns(rep, program, mpv);
}

void Bench::measureRun(int rep) {
    auto expected = [] {
        FirstFrames frames;
        for (int k = 0; k < kRunEntries; ++k) {
            frames.expected.push_back(kMarks[static_cast<std::size_t>(k % 3)]);
        }
        return frames;
    };
    // Per entry: the time beyond the media's own length; and from the moment entry k would have
    // ended (its first frame plus its length) to the first frame of entry k+1.
    auto record = [&](bool program, Ns start, Ns end, const FirstFrames &frames) {
        add("run-overhead", program,
            (toMs(end - start) - m_runLength * 1000.0) / static_cast<double>(kRunEntries));
        add("run-first", program, toMs(frames.seen.front() - start));
        std::vector<double> gaps;
        for (std::size_t k = 0; k + 1 < frames.seen.size(); ++k) {
            gaps.push_back(toMs(frames.seen[k + 1] - frames.seen[k]) - m_runLengths[k] * 1000.0);
        }
        add("gap-median", program, median(gaps));
        add("gap-worst", program, *std::max_element(gaps.begin(), gaps.end()));
    };

    auto program = [&] {
        Process child;
        std::vector<std::string> args{"run"};
        args.insert(args.end(), m_runClips.begin(), m_runClips.end());
        if (!startScenario(child, args)) {
            failed("run scenario");
            return;
        }
        std::optional<Ns> click, end;
        FirstFrames frames = expected();
        Turn turn;
        turn.child = &child;
        turn.onLine = [&](const std::vector<std::string> &w) {
            if (w.size() >= 2 && w[0] == "click") {
                click = std::stoll(w[1]);
            } else if (w.size() >= 2 && w[0] == "player") {
                turn.window = static_cast<xcb_window_t>(std::stoull(w[1]));
            } else if (w.size() >= 2 && w[0] == "end") {
                end = std::stoll(w[1]);
            }
        };
        turn.onColour = [&](Colour colour, Ns at) { frames.feed(colour, at); };
        if (!sample(
                turn, [&] { return end.has_value(); }, 90 * kSecond) ||
            !click || !frames.complete()) {
            failed("program run (" + std::to_string(frames.seen.size()) + " first frames seen)");
            return;
        }
        record(true, *click, *end, frames);
        child.waitForExit(10 * kSecond);
    };
    auto mpv = [&] {
        const std::unique_ptr<Mpv> player = startMpv();
        if (!player) {
            failed("mpv start");
            return;
        }
        napMicroseconds(500'000);
        FirstFrames frames = expected();
        int ends = 0;
        std::optional<Ns> end;
        Turn turn;
        turn.child = &player->process;
        turn.ipc = &player->ipc;
        turn.window = player->window;
        turn.onColour = [&](Colour colour, Ns at) { frames.feed(colour, at); };
        turn.onMessage = [&](const MpvIpc::Message &message) {
            if (eventName(message.json) == QLatin1String("end-file") && ++ends == kRunEntries) {
                end = message.at;
            }
        };
        const Ns start = now();
        for (int k = 0; k < kRunEntries; ++k) {
            player->ipc.send({QStringLiteral("loadfile"),
                              QString::fromStdString(m_runClips[static_cast<std::size_t>(k)]),
                              k == 0 ? QStringLiteral("replace") : QStringLiteral("append")});
        }
        if (!sample(
                turn, [&] { return end.has_value(); }, 90 * kSecond) ||
            !frames.complete()) {
            failed("mpv run (" + std::to_string(frames.seen.size()) + " first frames seen)");
        } else {
            record(false, start, *end, frames);
        }
        quitMpv(*player);
    };
    inTurns(rep, program, mpv);
}

void Bench::measurePlayback(int rep) {
    const std::string file = m_media + "/long-720.mp4";
    struct Span {
        Ns start = 0;
        double cpu = 0.0;
        double xCpu = 0.0;
    };
    auto xCpu = [&] { return m_xServer ? cpuSeconds(*m_xServer).value_or(0.0) : 0.0; };
    auto record = [&](bool program, const Span &from, Ns end, double cpu, double serverCpu) {
        const double seconds = static_cast<double>(end - from.start) / static_cast<double>(kSecond);
        add("cpu-720", program, (cpu - from.cpu) / seconds);
        if (m_xServer) {
            add("xcpu-720", program, (serverCpu - from.xCpu) / seconds);
        }
    };

    auto program = [&] {
        Process child;
        if (!startScenario(child, {"playback", file})) {
            failed("playback scenario");
            return;
        }
        std::optional<Span> running;
        bool ended = false;
        Turn turn;
        turn.child = &child;
        turn.onLine = [&](const std::vector<std::string> &w) {
            if (w.size() == 3 && w[0] == "running" && !running) {
                running = Span{std::stoll(w[1]), std::stod(w[2]) / 1e6, xCpu()};
            } else if (w.size() == 4 && w[0] == "end" && running) {
                record(true, *running, std::stoll(w[1]), std::stod(w[2]) / 1e6, xCpu());
                add("rss-720", true, kibToMib(std::stoll(w[3])));
                ended = true;
            }
        };
        if (!sample(
                turn, [&] { return ended; }, 60 * kSecond)) {
            failed("program playback");
        }
        child.waitForExit(10 * kSecond);
    };
    auto mpv = [&] {
        const std::unique_ptr<Mpv> player = startMpv();
        if (!player) {
            failed("mpv start");
            return;
        }
        napMicroseconds(500'000);
        const pid_t pid = player->process.pid();
        std::optional<Span> running;
        bool ended = false;
        Turn turn;
        turn.child = &player->process;
        turn.ipc = &player->ipc;
        turn.onMessage = [&](const MpvIpc::Message &message) {
            const QString event = eventName(message.json);
            if (event == QLatin1String("playback-restart") && !running) {
                running = Span{message.at, cpuSeconds(pid).value_or(0.0), xCpu()};
            } else if (event == QLatin1String("end-file") && running) {
                record(false, *running, message.at, cpuSeconds(pid).value_or(0.0), xCpu());
                if (const auto peak = peakRssKiB(pid)) {
                    add("rss-720", false, kibToMib(*peak));
                }
                ended = true;
            }
        };
        player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(file)});
        if (!sample(
                turn, [&] { return ended; }, 60 * kSecond)) {
            failed("mpv playback");
        }
        quitMpv(*player);
    };
    inTurns(rep, program, mpv);
}

void Bench::measureDrop() {
    Process child;
    if (!startScenario(child, {"drop", std::to_string(kDropNames), std::to_string(kDropReps)})) {
        failed("drop scenario");
        return;
    }
    int drops = 0;
    Turn turn;
    turn.child = &child;
    turn.onLine = [&](const std::vector<std::string> &w) {
        if (w.size() == 3 && w[0] == "drop") {
            ++drops;
            if (std::stoi(w[2]) != kDropNames) {
                failed("drop took " + w[2] + " names");
            }
            add("drop", true, toMs(std::stoll(w[1])));
        }
    };
    if (!sample(
            turn, [&] { return drops == kDropReps; }, 120 * kSecond)) {
        failed("drop scenario");
    }
    child.waitForExit(20 * kSecond);
}

std::string cell(const std::vector<double> &values, int decimals) {
    if (values.empty()) {
        return "n/a";
    }
    char text[64];
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::snprintf(text, sizeof text, "%.*f [%.*f-%.*f]", decimals, median(values), decimals, *low,
                  decimals, *high);
    return text;
}

void Bench::printTable(double elapsedSeconds) {
    const std::vector<Row> rows{
        {"startup", "start -> playlist window shown", "ms", "start -> idle window shown"},
        {"first-frame", "double-click -> first frame (player window made)", "ms",
         "loadfile in idle window -> first frame"},
        {"first-frame-open", "double-click -> first frame (player window open)", "ms",
         "loadfile while playing -> first frame"},
        {"run-overhead", "run of 20 x 1 s: time beyond media, per entry", "ms",
         "same 20 files as a playlist", Goal::RatioAtMost, 1.0},
        {"run-first", "run: start -> first frame of the first entry", "ms", ""},
        {"gap-median", "run: end of k -> first frame of k+1, median", "ms", "", Goal::ProgramBelow,
         50.0},
        {"gap-worst", "run: end of k -> first frame of k+1, worst", "ms", ""},
        {"drop", "drop of 32767 names -> list shown, loop free", "ms",
         "loadlist of the 32767 names -> answer", Goal::ProgramBelow, 100.0},
        {"rss-idle", "peak RSS idle, both windows shown", "MiB", "idle with its window",
         Goal::RatioAtMost, 1.0},
        {"rss-idle-list", "peak RSS idle, playlist window only", "MiB", "idle with its window"},
        {"rss-320", "peak RSS playing 320x240", "MiB", ""},
        {"rss-720", "peak RSS playing 1280x720", "MiB", ""},
        {"cpu-720", "CPU s per s of playback, 1280x720", "s/s", "", Goal::RatioAtMost, 1.2},
        {"xcpu-720", "X server CPU s per s, same playback", "s/s", "(information)"},
    };

    std::printf("\nVarnopi benchmark: the program beside the mpv player, median [min-max]\n");
    std::printf("repetitions: %d (start-up %d, drop %d in one process); run took %.0f s\n",
                m_options.reps, m_options.startupReps, kDropReps, elapsedSeconds);
    std::printf("mpv: --no-config --idle=yes --force-window=immediate --vo=gpu --gpu-sw=yes "
                "--ao=null\n     (no sound device here: the program's engine falls back to null "
                "output too)\n");
    std::printf(
        "first frames are read off the screen (each file marks its picture with a colour);\n"
        "the end of run entry k is its first frame plus its length (1 s, sound included)\n");
    std::printf("ratio = program median / mpv median\n\n");
    std::printf("%-52s %-5s %-24s %-24s %-6s %s\n", "figure", "unit", "program", "mpv", "ratio",
                "goal");
    int missed = 0;
    for (const Row &row : rows) {
        const Samples &samples = m_samples[row.key];
        const int decimals = row.unit == "s/s" ? 3 : 1;
        std::string ratio = "-";
        double ratioValue = NAN;
        if (!samples.program.empty() && !samples.mpv.empty() && median(samples.mpv) > 0.0) {
            ratioValue = median(samples.program) / median(samples.mpv);
            char text[16];
            std::snprintf(text, sizeof text, "%.2f", ratioValue);
            ratio = text;
        }
        std::string goal;
        char text[64];
        switch (row.goal) {
        case Goal::None:
            break;
        case Goal::RatioAtMost: {
            std::snprintf(text, sizeof text, "ratio <= %.1f: ", row.goalValue);
            if (std::isnan(ratioValue)) {
                goal = text + std::string("not measured");
                break;
            }
            const bool met = ratioValue <= row.goalValue;
            goal = text + std::string(met ? "met" : "MISSED");
            missed += met ? 0 : 1;
            break;
        }
        case Goal::ProgramBelow: {
            std::snprintf(text, sizeof text, "< %.0f %s: ", row.goalValue, row.unit.c_str());
            if (samples.program.empty()) {
                goal = text + std::string("not measured");
                break;
            }
            const bool met = median(samples.program) < row.goalValue;
            goal = text + std::string(met ? "met" : "MISSED");
            missed += met ? 0 : 1;
            break;
        }
        }
        std::printf("%-52s %-5s %-24s %-24s %-6s %s\n", row.label.c_str(), row.unit.c_str(),
                    cell(samples.program, decimals).c_str(), cell(samples.mpv, decimals).c_str(),
                    ratio.c_str(), goal.c_str());
    }
    std::printf("\nmpv side where it is not the same action:\n");
    for (const Row &row : rows) {
        if (!row.mpvLabel.empty()) {
            std::printf("  %-50s mpv: %s\n", row.label.c_str(), row.mpvLabel.c_str());
        }
    }
    std::printf("\ngoals missed: %d; failed measurements: %d\n", missed, m_failures);
    if (m_options.raw) {
        std::printf("\nsamples:\n");
        for (const auto &[key, samples] : m_samples) {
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
}

int Bench::run() {
    if (!m_x.ok()) {
        std::fprintf(stderr, "bench: no X display (run it through tools/bench.sh)\n");
        return 2;
    }
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "bench: no temporary directory\n");
        return 2;
    }
    const Ns began = now();
    m_media = m_dir.path().toStdString();
    m_log = m_media + "/bench.log";
    m_xServer = xServerPid();
    progress("making media in " + m_media);
    if (!makeMedia()) {
        std::fprintf(stderr, "bench: making the media failed, see %s\n", m_log.c_str());
        m_dir.setAutoRemove(false);
        return 1;
    }
    auto wanted = [&](const char *group) {
        return m_options.only.empty() || m_options.only == group;
    };
    for (int rep = 0; wanted("startup") && rep < m_options.startupReps; ++rep) {
        progress("start-up " + std::to_string(rep + 1) + "/" +
                 std::to_string(m_options.startupReps));
        measureStartup(rep);
    }
    if (wanted("drop")) {
        progress("drop");
        measureDrop();
    }
    for (int rep = 0; rep < m_options.reps; ++rep) {
        const std::string of = std::to_string(rep + 1) + "/" + std::to_string(m_options.reps);
        if (wanted("idle")) {
            progress("idle " + of);
            measureIdle();
        }
        if (wanted("first-frame")) {
            progress("first frame " + of);
            measureFirstFrame(rep);
        }
        if (wanted("run")) {
            progress("run " + of);
            measureRun(rep);
        }
        if (wanted("playback")) {
            progress("playback 1280x720 " + of);
            measurePlayback(rep);
        }
    }
    printTable(static_cast<double>(now() - began) / static_cast<double>(kSecond));
    if (m_failures > 0) {
        m_dir.setAutoRemove(false);
        return 1;
    }
    return 0;
}

} // namespace

int runBenchmark(const Options &options) {
    Bench bench(options);
    return bench.run();
}

} // namespace bench
