#pragma once

#include <QObject>

#include <functional>

namespace bench {

// Calls back for each frame a video view puts on the screen. The views are found by their class
// and signal names: the scenarios load the engine's module as the program does, when the player
// is made, and link none of its classes.
class FrameWatch : public QObject {
    Q_OBJECT
public:
    FrameWatch(std::function<void()> onFrame, QObject *parent);

    // Follows every video view there is now.
    void watchViews();

public Q_SLOTS:
    void frameDrawn();

private:
    std::function<void()> m_onFrame;
};

} // namespace bench
