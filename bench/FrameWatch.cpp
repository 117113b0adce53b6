/*
 * Passes the frame signals of the video views existing when watchViews runs on to one callback.
 */
#include "FrameWatch.h"

#include <QGuiApplication>
#include <QWindow>

namespace bench {

FrameWatch::FrameWatch(std::function<void()> onFrame, QObject *parent)
    : QObject(parent)
    , m_onFrame(std::move(onFrame)) {}

void FrameWatch::watchViews() {
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->inherits("VideoView")) {
            // Connections add up: a second call would report each frame twice.
            QObject::connect(window, SIGNAL(frameDrawn()), this, SLOT(frameDrawn()));
        }
    }
}

void FrameWatch::frameDrawn() {
    m_onFrame();
}

} // namespace bench
