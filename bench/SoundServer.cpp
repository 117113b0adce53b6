#include "SoundServer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace bench {
namespace {

// Below this a sample is silence: the tones are 1/8 full scale and move by more than twice this
// from one sample to the next even where they cross zero, so two quiet samples in a row are
// never part of a tone.
constexpr float kQuiet = 5e-4f;

} // namespace

std::vector<std::string> SoundServer::clientEnvironment() const {
    return {"PULSE_SERVER=unix:" + m_folder + "/pulse.sock"};
}

bool SoundServer::start() {
    // Its state and runtime files in the driver's folder; no session bus, which an X display
    // would otherwise have it start and leave behind.
    const std::vector<std::string> env{
        "HOME=" + m_folder, "PULSE_RUNTIME_PATH=" + m_folder + "/pulse-runtime",
        "PULSE_STATE_PATH=" + m_folder + "/pulse-state", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    const std::string rate = std::to_string(kRate);
    if (!m_server.start(
            {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "--log-level=error", "-L",
             "module-native-protocol-unix socket=" + m_folder + "/pulse.sock auth-anonymous=1",
             "-L", "module-null-sink sink_name=bench rate=" + rate + " channels=2 norewinds=1"},
            m_log, env)) {
        return false;
    }
    const Ns until = now() + 10 * kSecond;
    while (now() < until && m_server.running()) {
        Process info;
        if (info.start({"pactl", "info"}, m_log, clientEnvironment()) &&
            info.waitForExit(5 * kSecond) && info.exitCode() == 0) {
            return true;
        }
        napMicroseconds(100'000);
    }
    return false;
}

bool SoundServer::startRecording(Process &recorder, const std::string &file) const {
    return recorder.start({"parec", "--device=bench.monitor", "--raw", "--format=float32le",
                           "--rate=" + std::to_string(kRate), "--channels=2", "--latency-msec=20",
                           file},
                          m_log, clientEnvironment());
}

std::optional<Joins> readJoins(const std::string &file, int files, double fileMs) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> frames; // the louder channel of each frame
    float pair[2];
    while (in.read(reinterpret_cast<char *>(pair), sizeof pair)) {
        frames.push_back(std::max(std::fabs(pair[0]), std::fabs(pair[1])));
    }
    std::size_t first = 0;
    while (first < frames.size() && frames[first] < kQuiet) {
        ++first;
    }
    std::size_t last = frames.size();
    while (last > first && frames[last - 1] < kQuiet) {
        --last;
    }
    if (first == last) {
        return std::nullopt;
    }
    auto ms = [](std::size_t count) {
        return static_cast<double>(count) * 1000.0 / SoundServer::kRate;
    };
    Joins joins;
    joins.joinMs.assign(static_cast<std::size_t>(std::max(files - 1, 0)), 0.0);
    std::size_t silent = 0;
    for (std::size_t i = first; i < last;) {
        std::size_t end = i;
        while (end < last && frames[end] < kQuiet) {
            ++end;
        }
        // A single quiet sample is a tone crossing zero; two or more are a gap.
        if (end - i >= 2) {
            // Which join it is, by the sound heard before it; a resampler may shift a file's end
            // by a few samples.
            const double heard = ms(i - first - silent);
            const long join = std::lround(heard / fileMs);
            if (join >= 1 && join < files &&
                std::fabs(heard - fileMs * static_cast<double>(join)) < 2.0) {
                joins.joinMs[static_cast<std::size_t>(join - 1)] += ms(end - i);
            } else {
                joins.dropoutMs.push_back(ms(end - i));
            }
            silent += end - i;
        }
        i = end == i ? i + 1 : end;
    }
    joins.soundMs = ms(last - first - silent);
    return joins;
}

} // namespace bench
