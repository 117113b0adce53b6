#pragma once

#include "LineProtocol.h"
#include "MpvIpc.h"
#include "XDisplay.h"

#include <functional>
#include <vector>

namespace bench {

class Process;
class Results;

using Colour = XDisplay::Colour;

// One turn of sampling: the program's reports, the player's messages, the watched pixel.
struct Turn {
    Process *child = nullptr;
    std::function<void(const Message &)> onReport;
    MpvIpc *ipc = nullptr;
    std::function<void(const MpvIpc::Message &)> onMessage;
    xcb_window_t window = 0;
    std::function<void(Colour, Ns)> onColour;
    // Where the colour marks are read: inside the top-left quarter of the picture, which every
    // clip fills with one colour, and clear of anything either program draws over the video.
    int probeX = 40;
    int probeY = 20;
};

// The driver's loop while something is measured: it reads whatever arrived and looks at one
// pixel, about every millisecond, and leaves the rest of the two cores to the players.
class Sampler {
public:
    Sampler(XDisplay &x, Results &results)
        : m_x(x)
        , m_results(results) {}

    // Turns until done() holds; false on timeout or when the child ended first. A line of the
    // child's that is no report counts as a failed measurement and is skipped.
    bool sample(Turn &turn, const std::function<bool()> &done, Ns timeout);

private:
    XDisplay &m_x;
    Results &m_results;
};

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

// A point inside the top-left quarter of a 1280x720 picture that a picture of 320x240 does not
// reach: seen in the mark's colour only once the larger picture is up at its full size.
constexpr int kFullSizeProbeX = 480;
constexpr int kFullSizeProbeY = 300;

// The colours of the marks 0, 1, 2.
Colour markColour(int mark);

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

} // namespace bench
