#pragma once

#include "base/PlayerCodes.h"

#include <cstdint>
#include <optional>

class PlaylistControl;

// What plays next. Holds the run length and the arming of the navigation keys, and turns key
// presses and state reports into moves of the playlist selection. No widgets, no engine: the
// player window forwards its events here.
class PlaybackSequencer {
public:
    explicit PlaybackSequencer(PlaylistControl &playlist);

    // Stores the number of entries a run covers (1 once a run or a playback has ended).
    void Rop_Data(std::int16_t RopCount);
    void keyPress(std::int16_t KeyAscii);
    // The state steps after the window's fit.
    void stateChange(std::int32_t oldState, std::int32_t newState);
    // The component was just told to stop. A playback it had reported running or paused reports
    // its end, and that report closes the run; one still loading, or none, reports nothing, so
    // the run closes now.
    void stopped();

    // The position an end of the current playback would select and play, as stateChange(2, 0)
    // would decide it now; none if that end would end the run or be refused.
    std::optional<std::int16_t> upcomingPosition() const;
    // A key press now would select and play an entry: the keys are armed and there is an
    // entry in the key's direction.
    bool wouldPlay(std::int16_t KeyAscii) const;

    std::int16_t storedRopCount() const { return StoredRopCount; }
    std::int16_t keyArmed() const { return KeyArmed; }

private:
    void endRun();
    // The entry a key moves the selection to; none where there is none in its direction.
    std::optional<std::int16_t> keyTarget(std::int16_t KeyAscii) const;

    PlaylistControl &m_playlist;
    std::int16_t StoredRopCount = 0;
    std::int16_t KeyArmed = 0;
    std::int32_t m_lastReported = PlayerState::Stopped; // the new state of the latest report
};
