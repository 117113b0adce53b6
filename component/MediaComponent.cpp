#include "component/MediaComponent.h"

#include <QMetaObject>

void MediaComponent::requestPlay() {
    if (reportedState() == Paused) {
        run();
    } else if (reportedState() == Stopped && !isActive()) {
        // Queued, as every event: the owner's answer (a file put) never comes from inside this
        // call.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT startRequested(); }, Qt::QueuedConnection);
    }
}

void MediaComponent::togglePlayback() {
    if (reportedState() == Running) {
        pause();
    } else {
        requestPlay();
    }
}
