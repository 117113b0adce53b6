#pragma once

#include "component/MediaComponent.h"
#include "engine/DisplaySizeRead.h"
#include "engine/MpvMediaState.h"
#include "engine/PictureRehearsal.h"
#include "engine/PictureTurn.h"
#include "engine/PlaybackTracker.h"

#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

struct mpv_event;

class ComponentLayout;
class ControlBar;
class FullScreenOverlay;
class FullScreenSwitch;
class MpvEngine;
class QLabel;
class VideoView;

// The real media component: plays through the engine, shows the video and its own control bar,
// and reports as MediaComponent promises. It sets its own size (video size plus bar, the bar
// alone for sound, a message above the bar for a file it cannot play); the window only reads it.
class MpvComponent final : public MediaComponent {
    Q_OBJECT
public:
    explicit MpvComponent(QWidget *parent = nullptr);
    ~MpvComponent() override;

    void setFileName(const MediaPath &path) override;
    void setUpcomingFileName(const MediaPath &path) override;
    void prepareFirstPicture() override;
    void setFullScreenMode(bool on) override;
    void pause() override;
    void run() override;
    void stop() override;

    void setStartPaused(bool on) override { m_startPaused = on; }
    std::int32_t reportedState() const override { return m_tracker.reportedState(); }
    bool isActive() const override { return m_tracker.isActive(); }
    int filesPut() const override { return m_filesPut; }
    void setVolume(int percent) override { m_media.setVolume(percent); }
    void setMuted(bool muted) override { m_media.setMuted(muted); }
    void setSpeed(double speed) override { m_media.setSpeed(speed); }
    void selectSoundTrack(std::int64_t id) override { m_media.selectSoundTrack(id); }
    void selectSubtitleTrack(std::int64_t id) override { m_media.selectSubtitleTrack(id); }
    bool canSeek() const override;
    void seek(double seconds) override;
    MediaPath fileName() const override { return m_lastFile; }
    bool hasVideo() const override { return m_hasVideo; }
    bool holdsFullScreen() const override;
    bool hasMovingPicture() const override { return m_hasVideo && !m_stillPicture; }

    // For tests: what the engine itself says it plays at (a blocking read of its property).
    std::optional<double> engineDouble(const char *property) const;
    std::optional<bool> engineFlag(const char *property) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // After each repaint that drew a video frame.
    void frameDrawn();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the tracker and the media state call back, once the component is made.
    PlaybackTracker::Hooks trackerHooks();
    void connectBar();

    void onEngineEvent(const mpv_event &event);
    void onCommandReply(const mpv_event &event);
    void onSizeReply(const mpv_event &event);
    void onSeekReached(const mpv_event &event);
    void readDisplaySize(PlaybackTracker::EntryId entry);
    void onLoadFailed(int error);
    void queueReport(std::int32_t oldState, std::int32_t newState);

    void load(const MediaPath &path);
    bool adopt(const MediaPath &path);
    void queueFile(PlaybackTracker::Token token, const MediaPath &path);
    void applyDisplaySize(std::optional<QSize> display, bool still);

    void enterFullScreenIfWanted();

    // Declared before the widgets that use it; torn down explicitly in the destructor, after
    // the render context.
    std::unique_ptr<MpvEngine> m_engine;
    PlaybackTracker m_tracker;
    PictureRehearsal m_rehearsal;
    PictureTurn m_turn;
    VideoView *m_video = nullptr; // owned by its container, a child of this
    QLabel *m_message = nullptr;
    ControlBar *m_bar = nullptr;
    FullScreenOverlay *m_overlay = nullptr;   // owned by this
    FullScreenSwitch *m_fullScreen = nullptr; // owned by this
    MpvMediaState m_media;
    std::unique_ptr<ComponentLayout> m_layout; // the size and the children's places

    MediaPath m_lastFile;    // the last name put: run() after a stop or the end plays it again
    MediaPath m_loadingFile; // handed to the engine last; named if the engine refuses it
    std::optional<DisplaySizeRead> m_sizeRead;

    bool m_hasVideo = false;      // as the last display size read told
    bool m_stillPicture = false;  // and whether that picture is a still image
    bool m_seekPending = false;   // a seek was sent: the position it reaches is to be told
    bool m_startPaused = false;   // files put now start paused
    bool m_pausedAtStart = false; // the file put last starts paused
    int m_filesPut = 0;
    int m_wheelAngle = 0; // wheel turns short of a step
};
