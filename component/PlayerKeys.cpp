/*
 * Turns key presses into requests to the MediaComponent. Steps in position, volume, speed and
 * track start from component.state(), the values last reported, and nothing is remembered here
 * between presses. A known key counts as handled even when there was nothing for it to do, such as
 * a seek in a file that cannot be sought.
 */
#include "component/PlayerKeys.h"

#include "component/MediaComponent.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace {
constexpr double kSeekStep = 5.0;

void seekBy(MediaComponent &component, double seconds) {
    if (!component.canSeek()) {
        return; // a file of unknown length: the key does nothing rather than jump to its start
    }
    // std::clamp needs its upper bound not below the lower one, so a negative duration becomes 0.
    // In a file of 100 s, a step forward from 98 s ends at 100, and a step back from 3 s at 0.
    const double end = std::max(component.state().duration(), 0.0);
    component.seek(std::clamp(component.state().position() + seconds, 0.0, end));
}

// The track after the one playing, in the file's order; after the last the first, or none
// where `withNone` (0).
std::int64_t nextTrack(const MediaState &state, MediaTrack::Kind kind, bool withNone) {
    const QList<MediaTrack> tracks = state.tracks(kind);
    if (tracks.isEmpty()) {
        return 0;
    }
    const std::int64_t current = state.selectedTrack(kind);
    const auto at = std::find_if(tracks.begin(), tracks.end(),
                                 [current](const MediaTrack &t) { return t.id == current; });
    // With no track selected, current is 0 and matches no id, so the round starts at the first
    // track. For subtitles 3 and 4 it goes from off to 3, then 4, then off again.
    if (at == tracks.end()) {
        return tracks.first().id;
    }
    if (std::next(at) != tracks.end()) {
        return std::next(at)->id;
    }
    return withNone ? 0 : tracks.first().id;
}
} // namespace

bool actOnPlayerKey(const QKeyEvent &event, MediaComponent &component) {
    // With Ctrl, Alt or Meta a key is a shortcut of the desktop's, not ours.
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift is not part of the chord, since "#" is typed with it on many keyboards.
    if ((event.modifiers() & chord) != 0) {
        return false;
    }
    switch (event.key()) {
    case Qt::Key_Space:
        component.togglePlayback();
        return true;
    case Qt::Key_Left:
        seekBy(component, -kSeekStep);
        return true;
    case Qt::Key_Right:
        seekBy(component, kSeekStep);
        return true;
    case Qt::Key_Up:
        component.setVolume(component.state().volume() + kPlayerVolumeStep);
        return true;
    case Qt::Key_Down:
        component.setVolume(component.state().volume() - kPlayerVolumeStep);
        return true;
    case Qt::Key_M:
        component.setMuted(!component.state().isMuted());
        return true;
    case Qt::Key_NumberSign:
        // With a single track that already plays, the round comes back to the same id, and 0 means
        // there are no sound tracks; neither is worth a request.
        if (const std::int64_t next = nextTrack(component.state(), MediaTrack::Kind::Sound, false);
            next != 0 && next != component.state().selectedTrack(MediaTrack::Kind::Sound)) {
            component.selectSoundTrack(next);
        }
        return true;
    case Qt::Key_J:
        // Without subtitles nextTrack() would give 0, which here would be sent as a request to
        // turn them off.
        if (!component.state().tracks(MediaTrack::Kind::Subtitle).isEmpty()) {
            component.selectSubtitleTrack(
                nextTrack(component.state(), MediaTrack::Kind::Subtitle, true));
        }
        return true;
    case Qt::Key_V:
        component.toggleSubtitles();
        return true;
    case Qt::Key_BracketLeft:
        component.setSpeed(speedStep(component.state().speed(), -1));
        return true;
    case Qt::Key_BracketRight:
        component.setSpeed(speedStep(component.state().speed(), +1));
        return true;
    case Qt::Key_Backspace:
        component.setSpeed(1.0);
        return true;
    case Qt::Key_PageDown:
        component.stepChapter(+1);
        return true;
    case Qt::Key_PageUp:
        component.stepChapter(-1);
        return true;
    default:
        return false;
    }
}

// Works for speeds between the offered ones too: from 1.1 a step up gives 1.25 and a step down
// 1.0. The ends hold: up from 2.0 stays 2.0, down from 0.5 stays 0.5. The small tolerance treats
// 0.9999999 as 1.0, so a step up gives 1.25 and not 1.0 again. kPlayerSpeeds must stay sorted for
// both searches.
double speedStep(double speed, int direction) {
    if (direction > 0) {
        const auto faster =
            std::upper_bound(kPlayerSpeeds.begin(), kPlayerSpeeds.end(), speed + 1e-6);
        return faster != kPlayerSpeeds.end() ? *faster : kPlayerSpeeds.back();
    }
    // Finds the first offered speed that is not below the given one; the entry before it is the
    // next slower.
    const auto notSlower =
        std::lower_bound(kPlayerSpeeds.begin(), kPlayerSpeeds.end(), speed - 1e-6);
    return notSlower != kPlayerSpeeds.begin() ? *std::prev(notSlower) : kPlayerSpeeds.front();
}
