#pragma once

#include "Driver.h"
#include "MediaSet.h"
#include "MpvPlayer.h"
#include "Results.h"
#include "Sampler.h"
#include "XDisplay.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class Process;

// What every measurement works with: the options, the media, the X server, the sampling loop
// and the results; and how each side is started.
struct Session {
    Session(const Options &options_, const MediaSet &media_, XDisplay &x_, Results &results_,
            std::string log_);

    // The program's side: `varnopi_bench --scenario ARGS...`.
    bool startScenario(Process &child, const std::vector<std::string> &args,
                       const std::vector<std::string> &env = {});
    // The mpv side, with null sound and a window unless told otherwise.
    std::unique_ptr<MpvPlayer> startMpv(std::vector<std::string> extra = {"--ao=null"},
                                        bool window = true, std::vector<std::string> env = {});
    // The mpv side with a window at the given output.
    std::unique_ptr<MpvPlayer> startMpv(std::vector<std::string> extra, MpvOutput output);
    // The output the mpv side's windows use from now on; its samples are kept apart by it.
    void useMpvOutput(MpvOutput output);

    const Options &options;
    const MediaSet &media;
    XDisplay &x;
    Results &results;
    Sampler sampler;
    std::string log;
    // The X server's process, for the CPU time it spends on each program's pictures.
    std::optional<pid_t> xServer;

private:
    int m_mpvCount = 0;
    MpvOutput m_mpvOutput = MpvOutput::X11;
};

// The suffix of the mpv side's keys at its own choice of output (none at --vo=x11).
inline const std::string kMpvAutoSuffix = "@auto";

// As inTurns, with the mpv side run at --vo=x11 and at its own choice of output: each row is
// compared with the better of the two, the one a user of it would get on such a machine.
template <typename ProgramSide, typename MpvSide>
void inTurnsAtBothOutputs(Session &session, int rep, ProgramSide &program, MpvSide &mpv) {
    auto both = [&] {
        for (const MpvOutput output : {MpvOutput::X11, MpvOutput::Default}) {
            session.useMpvOutput(output);
            mpv();
        }
        session.useMpvOutput(MpvOutput::X11);
    };
    inTurns(rep, program, both);
}

} // namespace bench
