#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// The samples of one figure for both programs.
struct Samples {
    std::vector<double> program;
    std::vector<double> mpv;
};

// What the measurements gathered: samples by row key, and the count of measurements that
// failed (each also told on the terminal with where its log is).
class Results {
public:
    explicit Results(std::string log)
        : m_log(std::move(log)) {}

    // The mpv side's samples go under the key with the suffix of the output it runs at.
    void add(const std::string &key, bool program, double value);
    // A peak resident set in KiB under KEY, and under KEY-own less the toolkit's files resident
    // meanwhile, with that share itself under KEY-toolkit: the program's side. mpv's side has
    // no toolkit: its peak is its own.
    void addPeak(const std::string &key, bool program, long peakKiB, long toolkitKiB = 0);
    void setMpvSuffix(std::string suffix) { m_mpvSuffix = std::move(suffix); }
    void failed(const std::string &what);

    Samples samples(const std::string &key) const;
    const std::map<std::string, Samples> &all() const { return m_samples; }
    int failures() const { return m_failures; }

private:
    std::string m_log;
    std::map<std::string, Samples> m_samples;
    int m_failures = 0;
    std::string m_mpvSuffix;
};

// Progress on the terminal's error output, out of the table's way.
void progress(const std::string &text);

} // namespace bench
