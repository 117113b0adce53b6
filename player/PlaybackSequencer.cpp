#include "player/PlaybackSequencer.h"

#include "app/Int16.h"
#include "player/PlaylistControl.h"

namespace {
constexpr std::int16_t keyPrevious = 49; // "1"
constexpr std::int16_t keySame = 50;     // "2"
constexpr std::int16_t keyNext = 51;     // "3"
constexpr std::int32_t stateStopped = 0;
constexpr std::int32_t statePaused = 1;
constexpr std::int32_t stateRunning = 2;

bool playing(std::int32_t state) {
    return state == stateRunning || state == statePaused;
}
} // namespace

PlaybackSequencer::PlaybackSequencer(PlaylistControl &playlist)
    : playlist_(playlist) {}

void PlaybackSequencer::Rop_Data(const std::int16_t &RopCount) {
    StoredRopCount = RopCount;
}

void PlaybackSequencer::keyPress(std::int16_t KeyAscii) {
    if (KeyArmed != 1) {
        return;
    }
    // Disarmed before anything is read or played: a report arriving while the next entry is
    // being handed over must not move the selection a second time.
    KeyArmed = 0;
    const std::int16_t p = playlist_.selectedPosition();
    if (KeyAscii == keyPrevious && p > 0) {
        playlist_.setSelectedPosition(int16::sub(p, 1));
    } else if (KeyAscii == keySame && p >= 0) { // with nothing selected there is nothing to replay
        playlist_.setSelectedPosition(p);
    } else {
        const std::int16_t n = playlist_.entryCount();
        if (int16::sub(n, 1) > p && KeyAscii == keyNext) {
            playlist_.setSelectedPosition(int16::add(p, 1));
        } else {
            KeyArmed = 1;
            return;
        }
    }
    playlist_.Saisei();
}

void PlaybackSequencer::stateChange(std::int32_t oldState, std::int32_t newState) {
    lastReported_ = newState;
    if (newState == stateRunning) {
        KeyArmed = 1;
    }
    const std::int16_t p = playlist_.selectedPosition();
    // A playback paused by the player's own button and then stopped has ended all the same.
    const bool ended = playing(oldState) && newState == stateStopped;
    if (p > int16::sub(StoredRopCount, 2) && ended) {
        endRun();
        return;
    }
    if (ended) {
        keyPress(keyNext);
    }
}

void PlaybackSequencer::stopped() {
    if (!playing(lastReported_)) {
        endRun();
    }
}

void PlaybackSequencer::endRun() {
    playlist_.setStatusText(QStringLiteral("再生終了"));
    StoredRopCount = 1;
    playlist_.setClearEnabled(true);
    playlist_.setRunCaption(QStringLiteral("連続再生"));
}

std::optional<std::int16_t> PlaybackSequencer::upcomingPosition() const {
    // The checks that stateChange and keyPress make at an end. In plain int: this only looks
    // ahead and must not trip the overflow check itself.
    const int p = playlist_.selectedPosition();
    if (p > StoredRopCount - 2 || KeyArmed != 1 || playlist_.entryCount() - 1 <= p) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(p + 1);
}
