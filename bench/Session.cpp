/*
 * Starts both sides of a measurement with one shared log: the program as a scenario process, mpv
 * through MpvPlayer. The output chosen for mpv is kept here and changed together with the key
 * suffix in the results, so that samples land under the output they were made at.
 */
#include "Session.h"

#include "Process.h"

namespace bench {

// Options, media, display and results are held by reference and must outlive the session.
Session::Session(const Options &options_, const MediaSet &media_, XDisplay &x_, Results &results_,
                 std::string log_)
    : options(options_)
    , media(media_)
    , x(x_)
    , results(results_)
    , sampler(x_, results_)
    , log(std::move(log_))
    , xServer(xServerPid()) {}

bool Session::startScenario(Process &child, const std::vector<std::string> &args,
                            const std::vector<std::string> &env) {
    std::vector<std::string> argv{options.self, "--scenario"};
    argv.insert(argv.end(), args.begin(), args.end());
    return child.start(argv, log, env);
}

std::unique_ptr<MpvPlayer> Session::startMpv(std::vector<std::string> extra, bool window,
                                             std::vector<std::string> env) {
    MpvPlayer::Setup setup;
    // The count goes up even when a start fails, so no two players of a session share a path:
    // mpv1.sock, then mpv2.sock.
    setup.socket = media.folder() + "/mpv" + std::to_string(++m_mpvCount) + ".sock";
    setup.log = log;
    setup.extra = std::move(extra);
    setup.window = window;
    setup.output = m_mpvOutput;
    setup.env = std::move(env);
    return MpvPlayer::start(setup, x, sampler);
}

void Session::useMpvOutput(MpvOutput output) {
    m_mpvOutput = output;
    results.setMpvSuffix(output == MpvOutput::Default ? kMpvAutoSuffix : std::string());
}

// The output given here holds for this player alone; the key suffix stays as useMpvOutput last set
// it.
std::unique_ptr<MpvPlayer> Session::startMpv(std::vector<std::string> extra, MpvOutput output) {
    MpvPlayer::Setup setup;
    setup.socket = media.folder() + "/mpv" + std::to_string(++m_mpvCount) + ".sock";
    setup.log = log;
    setup.extra = std::move(extra);
    setup.output = output;
    return MpvPlayer::start(setup, x, sampler);
}

} // namespace bench
