#include "sequencing/PlaybackSequencer.h"

#include "base/Int16.h"
#include "base/PlayerCodes.h"
#include "sequencing/PlaylistControl.h"

#include <utility>

namespace {
bool playing(std::int32_t state) {
    return state == PlayerState::Running || state == PlayerState::Paused;
}
} // namespace

PlaybackSequencer::PlaybackSequencer(PlaylistControl &playlist, RunEntries::RandomSource random)
    : m_playlist(playlist)
    , m_run(std::move(random)) {}

void PlaybackSequencer::Rop_Data(std::int16_t RopCount) {
    StoredRopCount = RopCount;
    if (RopCount < 1) {
        m_run.clear();
        return;
    }
    // A run starts on the selected entry (a stop stores 1 too, and closes it at once or with
    // the end it causes): the identities of the entries it covers are taken now.
    m_run.start(m_playlist, RopCount);
    m_gap = false;
    if (m_playlist.shuffled()) {
        m_run.shuffleAfter(m_playlist, m_playlist.selectedPosition());
    }
}

void PlaybackSequencer::keyPress(std::int16_t KeyAscii) {
    if (KeyArmed != 1) {
        return;
    }
    // Disarmed before anything is read or played: a report arriving while the next entry is
    // being handed over must not move the selection a second time.
    KeyArmed = 0;
    const std::optional<std::int16_t> target = keyTarget(KeyAscii);
    if (!target) {
        KeyArmed = 1;
        return;
    }
    m_playlist.setSelectedPosition(*target);
    m_playlist.Saisei();
}

void PlaybackSequencer::playAt(std::int16_t position) {
    if (KeyArmed != 1) {
        return;
    }
    KeyArmed = 0;
    m_playlist.setSelectedPosition(position);
    m_playlist.Saisei();
}

bool PlaybackSequencer::gapOpen() const {
    return m_gap && m_playlist.entryId(m_playlist.selectedPosition()) == m_gapSelection;
}

int PlaybackSequencer::anchor() const {
    if (!gapOpen()) {
        return m_playlist.selectedPosition();
    }
    const int place =
        m_gapFollower != 0 ? m_playlist.positionOf(m_gapFollower) : m_playlist.entryCount();
    return place - 1;
}

std::optional<std::int16_t> PlaybackSequencer::keyTarget(std::int16_t KeyAscii) const {
    const std::int16_t p = m_playlist.selectedPosition();
    const int from = anchor();
    if (KeyAscii == NavigationKey::Previous) {
        // Back from a removed entry is the one before its place.
        const int before = gapOpen() ? from : from - 1;
        if (before >= 0 && (gapOpen() || p > 0)) {
            return int16::narrow(before);
        }
        return std::nullopt;
    }
    if (KeyAscii == NavigationKey::Same && p >= 0) {
        return p; // with nothing selected there is nothing to replay
    }
    if (KeyAscii == NavigationKey::Next) {
        if (const std::int16_t next = m_playlist.positionOf(m_run.nextShuffled()); next >= 0) {
            return next;
        }
        if (int16::sub(m_playlist.entryCount(), 1) > from) {
            return int16::narrow(from + 1);
        }
    }
    return std::nullopt;
}

bool PlaybackSequencer::wouldPlay(std::int16_t KeyAscii) const {
    return KeyArmed == 1 && keyTarget(KeyAscii).has_value();
}

bool PlaybackSequencer::runEnds(bool checked) const {
    if (!m_run.isOpen()) {
        // A single playback ends after any entry, the one playing removed included.
        const int last = checked ? int16::sub(StoredRopCount, 2) : StoredRopCount - 2;
        return gapOpen() || m_playlist.selectedPosition() > last;
    }
    if (m_playlist.shuffled()) {
        return m_run.nextShuffled() == 0;
    }
    return !m_run.anyAfter(m_playlist, anchor());
}

bool PlaybackSequencer::repeatsList() const {
    return m_run.isOpen() && m_playlist.repeatMode() == RepeatMode::Playlist &&
           m_playlist.entryCount() > 0;
}

std::int16_t PlaybackSequencer::repeatedPosition() const {
    if (m_playlist.repeatMode() != RepeatMode::Track || m_playing == 0) {
        return -1;
    }
    return m_playlist.positionOf(m_playing);
}

void PlaybackSequencer::stateChange(std::int32_t oldState, std::int32_t newState) {
    m_lastReported = newState;
    if (newState == PlayerState::Running) {
        KeyArmed = 1;
    }
    // A playback paused by the player's own button and then stopped has ended all the same.
    if (!playing(oldState) || newState != PlayerState::Stopped) {
        return;
    }
    if (std::exchange(m_stopAsked, false)) {
        endRun();
        return;
    }
    if (const std::int16_t again = repeatedPosition(); again >= 0) {
        playAt(again);
        return;
    }
    if (!runEnds(true)) {
        keyPress(NavigationKey::Next);
        return;
    }
    if (!repeatsList()) {
        endRun();
        return;
    }
    if (KeyArmed != 1) {
        return; // refused as an advance is
    }
    // The run starts again from the first entry, over the list as it now stands.
    StoredRopCount = m_playlist.entryCount();
    m_run.start(m_playlist, StoredRopCount);
    m_gap = false;
    if (m_playlist.shuffled()) {
        m_run.shuffleAfter(m_playlist, -1, m_playing);
        playAt(m_playlist.positionOf(m_run.nextShuffled()));
    } else {
        playAt(0);
    }
}

void PlaybackSequencer::stopped() {
    if (!playing(m_lastReported)) {
        endRun();
    } else {
        m_stopAsked = true;
    }
}

void PlaybackSequencer::endRun() {
    m_playlist.setStatusText(QStringLiteral("再生終了"));
    StoredRopCount = 1;
    m_run.clear();
    m_stopAsked = false;
    m_playlist.setClearEnabled(true);
    m_playlist.showRunEnded();
}

void PlaybackSequencer::entryPut(EntryId id) {
    m_playing = id;
    m_gap = false;
    m_stopAsked = false;
    m_run.played(id);
}

void PlaybackSequencer::entryRemoved(EntryId id, std::int16_t position, bool wasSelected) {
    m_run.removed(id);
    if (m_playing == id) {
        m_playing = 0; // it plays to its end, and is not repeated
    }
    if (m_gapFollower == id) {
        m_gapFollower = m_playlist.entryId(position);
    }
    if (m_gapSelection == id) {
        m_gap = false; // the selection left it before: the run goes on from the selection
    }
    if (!wasSelected) {
        return;
    }
    m_gap = true;
    m_gapFollower = m_playlist.entryId(position);
    m_gapSelection = m_playlist.entryId(m_playlist.selectedPosition());
}

void PlaybackSequencer::entriesCleared() {
    m_run.clear();
    m_playing = 0;
    m_gap = false;
}

void PlaybackSequencer::modesChanged() {
    if (!m_run.isOpen()) {
        return;
    }
    // Shuffled from here on: the run's entries after where it stands, in a random order; back
    // in order: the list's order from where it stands.
    if (m_playlist.shuffled()) {
        if (m_run.nextShuffled() == 0) {
            m_run.shuffleAfter(m_playlist, anchor());
        }
    } else {
        m_run.stopShuffling();
    }
}

std::optional<std::int16_t> PlaybackSequencer::upcomingPosition() const {
    // The checks that stateChange and keyPress make at an end, in plain int: this only looks
    // ahead and must not trip the overflow check itself.
    if (KeyArmed != 1 || m_stopAsked) {
        return std::nullopt;
    }
    if (const std::int16_t again = repeatedPosition(); again >= 0) {
        return again;
    }
    if (!runEnds(false)) {
        return keyTarget(NavigationKey::Next);
    }
    if (repeatsList() && !m_playlist.shuffled()) {
        return std::int16_t{0};
    }
    return std::nullopt;
}
