#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

// The media both programs play, made with ffmpeg in a folder of the driver's.
class MediaSet {
public:
    static constexpr int kRunEntries = 20;
    static constexpr int kDropNames = 32767;

    MediaSet(std::string folder, std::string log)
        : m_folder(std::move(folder))
        , m_log(std::move(log)) {}

    bool make();

    // One-second clips whose top-left quarter is red, green, blue (0, 1, 2).
    std::string mark(int colour) const;
    // Two seconds of 1280x720 with the green mark.
    std::string mark720() const { return m_folder + "/mark1-720.mkv"; }
    // Ten seconds, 320x240 with the red mark, or 1280x720.
    std::string long320() const { return m_folder + "/long-320.mp4"; }
    std::string long720() const { return m_folder + "/long-720.mp4"; }
    // The twenty files of a run, their lengths as ffprobe tells them and their sum.
    const std::vector<std::string> &runClips() const { return m_runClips; }
    const std::vector<double> &runLengths() const { return m_runLengths; }
    double runLength() const { return m_runLength; }
    // kDropNames names, one a line, for mpv's playlist.
    std::string namesList() const { return m_folder + "/names.txt"; }
    // kDropNames playable files, one a line: a red one first, the run's twenty clips last,
    // the blue mark in between.
    std::string bigList() const { return m_folder + "/big.txt"; }
    const std::string &folder() const { return m_folder; }
    // One-second 440 Hz tones, exact to the sample (FLAC), whose sample rate and channel count
    // change from one to the next in every way a run may meet.
    const std::vector<std::string> &tones() const { return m_tones; }
    static constexpr double kToneSeconds = 1.0;

    // Made only for the groups that play them, as they take a while: moving pictures of the
    // given size and rate, kBigSeconds long.
    std::optional<std::string> bigClip(int width, int height, int rate) const;
    static constexpr double kBigSeconds = 9.0;

    // Runs ffmpeg with these arguments after its quiet common ones; false unless it succeeded.
    bool ffmpeg(const std::vector<std::string> &args) const;
    std::optional<double> probeDuration(const std::string &file) const;

private:
    bool makeTones();
    bool makeClip(const std::string &name, const std::string &source, const std::string &filter,
                  double seconds);

    std::string m_folder;
    std::string m_log;
    std::vector<std::string> m_runClips;
    std::vector<double> m_runLengths;
    double m_runLength = 0.0;
    std::vector<std::string> m_tones;
};

} // namespace bench
