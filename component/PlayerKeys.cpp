#include "component/PlayerKeys.h"

#include "component/MediaComponent.h"

#include <QKeyEvent>

#include <algorithm>

namespace {
constexpr double kSeekStep = 5.0;

void seekBy(MediaComponent &component, double seconds) {
    if (!component.canSeek()) {
        return; // a file of unknown length: the key does nothing rather than jump to its start
    }
    const double end = std::max(component.duration(), 0.0);
    component.seek(std::clamp(component.position() + seconds, 0.0, end));
}
} // namespace

bool actOnPlayerKey(const QKeyEvent &event, MediaComponent &component) {
    // With Ctrl, Alt or Meta a key is a shortcut of the desktop's, not ours.
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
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
        component.setVolume(component.volume() + kPlayerVolumeStep);
        return true;
    case Qt::Key_Down:
        component.setVolume(component.volume() - kPlayerVolumeStep);
        return true;
    case Qt::Key_M:
        component.setMuted(!component.isMuted());
        return true;
    default:
        return false;
    }
}
