/*
 * Records what the real component reports. Log entry, size and time are appended in the same slot,
 * so index N in the three lists means the same report.
 */
#include "support/ComponentRig.h"

#include "support/PlayerMessage.h"

#include <QEvent>

namespace testsupport {

void Host::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The base class has run and the window already has its new state; minimizing or maximizing a
    // window outside full screen is noted here too.
    if (event->type() == QEvent::WindowStateChange && !isFullScreen()) {
        if (const auto *component = findChild<MpvComponent *>()) {
            sizesOnLeavingFullScreen.append(component->size());
        }
    }
}

Rig::Rig(bool show) {
    // Started before the connection, because the slot reads the elapsed time.
    clock.start();
    window.resize(640, 480);
    QObject::connect(component, &MediaComponent::StateChange, component,
                     [this](std::int32_t oldState, std::int32_t newState) {
                         reports.append(QStringLiteral("%1>%2").arg(oldState).arg(newState));
                         sizes.append(component->size());
                         times.append(clock.elapsed());
                     });
    QObject::connect(component, &MediaComponent::KeyPress, component,
                     [this](std::int16_t code) { keys.append(code); });
    if (show) {
        window.show();
    }
}

QLabel *Rig::message() const {
    return unplayableMessage(*component);
}

} // namespace testsupport
