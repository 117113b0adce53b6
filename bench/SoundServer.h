#pragma once

#include "Process.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

// A private PulseAudio server with one null sink (no rewinds, so that its monitor records what
// was played as it was played), and recordings of that monitor. Started and stopped by the
// driver; nothing of the machine's own sound setup is used or touched.
class SoundServer {
public:
    static constexpr int kRate = 48000;

    SoundServer(std::string folder, std::string log)
        : m_folder(std::move(folder))
        , m_log(std::move(log)) {}

    // False if the server did not answer within a few seconds.
    bool start();
    void stop() { m_server.stop(); }
    bool running() { return m_server.running(); }

    // What a player's environment needs to play to the sink.
    std::vector<std::string> clientEnvironment() const;

    // The sink's monitor written to FILE as raw 32-bit float stereo at kRate.
    bool startRecording(Process &recorder, const std::string &file) const;

private:
    std::string m_folder;
    std::string m_log;
    Process m_server;
};

// What a recording of a run over FILES files of FILE_MS each says about its joins: silence at
// each join (a stretch of two quiet samples or more that starts where one file's sound should
// end), silences anywhere else (the sound server starved: a loaded machine), and how much sound
// it held from the first sound to the last.
struct Joins {
    std::vector<double> joinMs;    // one a join, 0 where the next file followed at once
    std::vector<double> dropoutMs; // silences inside a file
    double soundMs = 0.0;          // first sound to last, silences taken out
};
std::optional<Joins> readJoins(const std::string &file, int files, double fileMs);

} // namespace bench
