#include "sequencing/PlaybackSequencer.h"

#include "base/Int16.h"
#include "base/PlayerCodes.h"
#include "sequencing/PlaylistControl.h"

namespace {
bool playing(std::int32_t state) {
    return state == PlayerState::Running || state == PlayerState::Paused;
}
} // namespace

PlaybackSequencer::PlaybackSequencer(PlaylistControl &playlist)
    : m_playlist(playlist) {}

void PlaybackSequencer::Rop_Data(std::int16_t RopCount) {
    StoredRopCount = RopCount;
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

std::optional<std::int16_t> PlaybackSequencer::keyTarget(std::int16_t KeyAscii) const {
    const std::int16_t p = m_playlist.selectedPosition();
    if (KeyAscii == NavigationKey::Previous && p > 0) {
        return int16::sub(p, 1);
    }
    if (KeyAscii == NavigationKey::Same && p >= 0) {
        return p; // with nothing selected there is nothing to replay
    }
    if (KeyAscii == NavigationKey::Next && int16::sub(m_playlist.entryCount(), 1) > p) {
        return int16::add(p, 1);
    }
    return std::nullopt;
}

bool PlaybackSequencer::wouldPlay(std::int16_t KeyAscii) const {
    return KeyArmed == 1 && keyTarget(KeyAscii).has_value();
}

void PlaybackSequencer::stateChange(std::int32_t oldState, std::int32_t newState) {
    m_lastReported = newState;
    if (newState == PlayerState::Running) {
        KeyArmed = 1;
    }
    const std::int16_t p = m_playlist.selectedPosition();
    // A playback paused by the player's own button and then stopped has ended all the same.
    const bool ended = playing(oldState) && newState == PlayerState::Stopped;
    if (p > int16::sub(StoredRopCount, 2) && ended) {
        endRun();
        return;
    }
    if (ended) {
        keyPress(NavigationKey::Next);
    }
}

void PlaybackSequencer::stopped() {
    if (!playing(m_lastReported)) {
        endRun();
    }
}

void PlaybackSequencer::endRun() {
    m_playlist.setStatusText(QStringLiteral("再生終了"));
    StoredRopCount = 1;
    m_playlist.setClearEnabled(true);
    m_playlist.showRunEnded();
}

std::optional<std::int16_t> PlaybackSequencer::upcomingPosition() const {
    // The checks that stateChange and keyPress make at an end. The run's check in plain int:
    // this only looks ahead and must not trip the overflow check itself.
    if (m_playlist.selectedPosition() > StoredRopCount - 2 || KeyArmed != 1) {
        return std::nullopt;
    }
    return keyTarget(NavigationKey::Next);
}
