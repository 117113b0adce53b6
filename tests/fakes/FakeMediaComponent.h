#pragma once

#include "component/MediaComponent.h"

#include <QStringList>

#include <functional>

// A media component that plays nothing: it logs the calls the windows make, and the test
// decides when it reports and what size it takes.
class FakeMediaComponent : public MediaComponent {
    Q_OBJECT
public:
    explicit FakeMediaComponent(QWidget *parent = nullptr);

    void setFileName(const MediaPath &file) override;
    void setUpcomingFileName(const MediaPath &file) override;
    void prepareFirstPicture() override { ++picturesPrepared; }
    void setFullScreenMode(bool on) override;
    void pause() override;
    void run() override;
    void stop() override;
    // As the engine would answer: written straight into the state.
    void setVolume(int percent) override { MediaComponent::state().setVolume(percent); }
    void setMuted(bool muted) override { MediaComponent::state().setMuted(muted); }
    void setSpeed(double speed) override { MediaComponent::state().setSpeed(speed); }

    // Reports synchronously, as if the engine had just told it.
    void report(std::int32_t oldState, std::int32_t newState);
    void type(std::int16_t keyAscii) { Q_EMIT KeyPress(keyAscii); }

    // When set, every non-empty file name is reported as started (old -> 2) from the event
    // loop, the way the real component does.
    bool reportsStart = false;
    // Called on each file-name put, before anything else happens.
    std::function<void(const QString &)> onFileName;

    QStringList calls;        // "file:<path>", "fullscreen:1", "pause", "run", "stop"
    QStringList played;       // the file names handed over, in order
    QString upcoming;         // the latest hint
    int picturesPrepared = 0; // prepareFirstPicture() hints
    std::int32_t state = Stopped;
};
