/*
 * Polls a child process, an mpv connection and one pixel in a single loop until the caller's
 * condition holds. The callbacks in Turn change the caller's state, and done() reads that state at
 * the top of the next pass.
 */
#include "Sampler.h"

#include "Process.h"
#include "Results.h"

namespace bench {
namespace {

// Every sample loop turn sleeps this long: about a millisecond of resolution, and the X server
// and the players keep nearly all of the two cores.
constexpr long kTurnMicroseconds = 500;

} // namespace

bool Sampler::sample(Turn &turn, const std::function<bool()> &done, Ns timeout) {
    const Ns until = now() + timeout;
    while (!done()) {
        if (now() > until) {
            return false;
        }
        if (turn.child != nullptr) {
            // Asked before reading, so that lines written just before the exit are still picked
            // up: an ended child is given up only on a pass that read nothing.
            const bool alive = turn.child->running();
            const std::vector<std::string> lines = turn.child->readLines();
            for (const std::string &line : lines) {
                const std::optional<Message> report = parseReport(line);
                if (!report) {
                    m_results.failed("unreadable line from a scenario: \"" + line + "\"");
                } else if (turn.onReport) {
                    turn.onReport(*report);
                }
            }
            if (!alive && lines.empty()) {
                // Asked once more, since done() may look at something other than the child's
                // lines.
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
            const Colour colour = m_x.colourAt(turn.window, turn.probeX, turn.probeY);
            turn.onColour(colour, now());
        }
        napMicroseconds(kTurnMicroseconds);
    }
    return true;
}

// The colours repeat every three marks: 4 % 3 is 1, so mark 4 is Green.
Colour markColour(int mark) {
    switch (mark % 3) {
    case 0:
        return Colour::Red;
    case 1:
        return Colour::Green;
    default:
        return Colour::Blue;
    }
}

} // namespace bench
