#include "MediaSet.h"

#include "Process.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fstream>

namespace bench {

std::string MediaSet::mark(int colour) const {
    return m_folder + "/mark" + std::to_string(colour) + ".mkv";
}

bool MediaSet::ffmpeg(const std::vector<std::string> &args) const {
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    Process process;
    return process.start(argv, m_log) && process.waitForExit(120 * kSecond) &&
           process.exitCode() == 0;
}

bool MediaSet::makeClip(const std::string &name, const std::string &source,
                        const std::string &filter, double seconds) {
    const std::string length = std::to_string(seconds);
    const std::string video = source + ":duration=" + length + (filter.empty() ? "" : "," + filter);
    // AAC pads its last frame and delays its first, so an AAC clip sounds longer than it
    // says; FLAC holds exactly the samples given.
    const bool exact = name.size() > 4 && name.substr(name.size() - 4) == ".mkv";
    return ffmpeg({"-f", "lavfi", "-i", video, "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000:duration=" + length, "-c:v", "libx264",
                   "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", exact ? "flac" : "aac",
                   "-shortest", m_folder + "/" + name});
}

std::optional<double> MediaSet::probeDuration(const std::string &file) const {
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
    char *end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<std::string> MediaSet::bigClip(int width, int height, int rate) const {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string file = m_folder + "/big-" + size + "-" + std::to_string(rate) + ".mp4";
    if (QFile::exists(QString::fromStdString(file))) {
        return file;
    }
    // Moving all over, as a film is: every frame differs from the last everywhere.
    if (!ffmpeg({"-f", "lavfi", "-i",
                 "testsrc2=size=" + size + ":rate=" + std::to_string(rate) +
                     ":duration=" + std::to_string(kBigSeconds),
                 "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(kBigSeconds),
                 "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                 "-shortest", file})) {
        return std::nullopt;
    }
    return file;
}

bool MediaSet::makeTones() {
    struct Tone {
        int rate;
        int channels;
    };
    // 48 -> 44.1 kHz, 44.1 -> 48, stereo -> mono, then both at once, and back.
    const std::vector<Tone> tones{{48000, 2}, {44100, 2}, {48000, 2},
                                  {48000, 1}, {44100, 1}, {48000, 2}};
    QDir().mkpath(QString::fromStdString(m_folder + "/tones"));
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const std::string rate = std::to_string(tones[k].rate);
        const std::string file = m_folder + "/tones/tone" + std::to_string(k) + "-" + rate + "-" +
                                 std::to_string(tones[k].channels) + ".flac";
        if (!ffmpeg({"-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=" + rate +
                         ":duration=" + std::to_string(kToneSeconds),
                     "-ac", std::to_string(tones[k].channels), "-c:a", "flac", file})) {
            return false;
        }
        m_tones.push_back(file);
    }
    return true;
}

bool MediaSet::make() {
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
    if (!makeTones() || !makeClip("long-320.mp4", small, box + "red", 10.0) ||
        !makeClip("mark1-720.mkv", "testsrc2=size=1280x720:rate=25", box + "lime", 2.0) ||
        !makeClip("long-720.mp4", "testsrc2=size=1280x720:rate=25", "", 10.0)) {
        return false;
    }
    // Twenty files of the run: copies cost nothing to make and play exactly as encoded ones.
    QDir().mkpath(QString::fromStdString(m_folder + "/run"));
    for (int k = 0; k < kRunEntries; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/run/clip%02d.mkv", k);
        const std::string target = m_folder + name;
        if (!QFile::copy(QString::fromStdString(mark(k % 3)), QString::fromStdString(target))) {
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
    std::ofstream list(namesList());
    for (int i = 0; i < kDropNames; ++i) {
        list << "/srv/media/ビデオ/clip" << i << ".mp4\n";
    }
    // The first entry a red file of its own, played once like the last; blue ones between.
    const std::string first = m_folder + "/first.mkv";
    if (!QFile::copy(QString::fromStdString(mark(0)), QString::fromStdString(first))) {
        return false;
    }
    std::ofstream big(bigList());
    big << first << '\n';
    for (int i = 1; i < kDropNames - kRunEntries; ++i) {
        big << mark(2) << '\n';
    }
    for (const std::string &clip : m_runClips) {
        big << clip << '\n';
    }
    return static_cast<bool>(list) && static_cast<bool>(big);
}

} // namespace bench
