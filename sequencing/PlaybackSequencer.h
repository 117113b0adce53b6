#pragma once

#include "base/PlayerCodes.h"
#include "sequencing/RunEntries.h"

#include <cstdint>
#include <optional>

class PlaylistControl;

// What plays next. Holds the run length and the arming of the navigation keys, and turns key
// presses and state reports into moves of the playlist selection. No widgets, no engine: the
// player window forwards its events here. A run covers the entries in the list when it started,
// by identity: one removed never plays, one moved plays where it now stands.
class PlaybackSequencer {
public:
    using EntryId = PlaylistControl::EntryId;

    explicit PlaybackSequencer(PlaylistControl &playlist,
                               RunEntries::RandomSource random = RunEntries::RandomSource());

    // Stores the number of entries a run covers (1 once a run or a playback has ended).
    void Rop_Data(std::int16_t RopCount);
    void keyPress(std::int16_t KeyAscii);
    // The state steps after the window's fit.
    void stateChange(std::int32_t oldState, std::int32_t newState);
    // The component was just told to stop. A playback it had reported running or paused reports
    // its end, and that report closes the run; one still loading, or none, reports nothing, so
    // the run closes now.
    void stopped();

    // The playlist window hands this entry to the component.
    void entryPut(EntryId id);
    // The entry that stood at `position` has just left the list (the selected one: the selection
    // was set anew, and the run goes on from where that entry stood).
    void entryRemoved(EntryId id, std::int16_t position, bool wasSelected);
    // The list was emptied.
    void entriesCleared();
    // The repeat or the shuffle was changed.
    void modesChanged();

    // The position an end of the current playback would select and play, as stateChange(2, 0)
    // would decide it now; none if that end would end the run or be refused (or start a new
    // random order).
    std::optional<std::int16_t> upcomingPosition() const;
    // A key press now would select and play an entry: the keys are armed and there is an
    // entry in the key's direction.
    bool wouldPlay(std::int16_t KeyAscii) const;

    std::int16_t storedRopCount() const { return StoredRopCount; }
    std::int16_t keyArmed() const { return KeyArmed; }

private:
    void endRun();
    // Selects and plays, as a key that is taken does.
    void playAt(std::int16_t position);
    // The entry a key moves the selection to; none where there is none in its direction.
    std::optional<std::int16_t> keyTarget(std::int16_t KeyAscii) const;
    // The end of a playback ends the run (where no run is open, the stored length decides).
    bool runEnds(bool checked) const;
    // Where the run goes on from: the selected position, or just before the place of the
    // selected entry removed while the selection stays where that put it.
    int anchor() const;
    bool gapOpen() const;
    bool repeatsList() const;
    // The entry to play again where the entry playing repeats; -1 for none.
    std::int16_t repeatedPosition() const;

    PlaylistControl &m_playlist;
    std::int16_t StoredRopCount = 0;
    std::int16_t KeyArmed = 0;
    std::int32_t m_lastReported = PlayerState::Stopped; // the new state of the latest report
    RunEntries m_run;
    EntryId m_playing = 0;      // the entry last handed to the component, while in the list
    bool m_stopAsked = false;   // the next end is the stop's, whatever repeats
    bool m_gap = false;         // the selected entry was removed...
    EntryId m_gapFollower = 0;  // ...the entry that followed it (0: none)...
    EntryId m_gapSelection = 0; // ...and the entry selected then
};
