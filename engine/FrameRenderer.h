#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

struct mpv_render_context;
class QThread;

// Converts and scales the engine's frames on a thread of its own, so that a frame as large as
// the screen never holds up the window's event loop. The window lends it the pixels of its
// backing store, opened for painting; the renderer draws the next frame straight into them
// and says so with frameReady(); the window puts the frame up when it is due and lends the
// pixels again. No frame is copied on the window's thread.
//
// The thread makes render calls only: a blocking engine call from it could wait on the engine,
// which itself waits for each frame to be rendered.
class FrameRenderer : public QObject {
    Q_OBJECT
public:
    // Pixels in the layout of QImage::Format_RGB32, lent until the frame drawn into them is
    // reported or the window recalls them.
    struct Target {
        uchar *bits = nullptr;
        QSize size;
        qsizetype bytesPerLine = 0;
    };

    // The render context must outlive the renderer, or at least its stop().
    explicit FrameRenderer(mpv_render_context *render, QObject *parent = nullptr);
    ~FrameRenderer() override;

    // Ends the thread and waits for it. Safe to call more than once.
    void stop();

    // Off the screen each frame is taken with rendering skipped: the engine waits for every
    // frame to be rendered, and a hidden window would hold playback back.
    void setOnScreen(bool on);
    // The next frame handed over while off the screen is drawn for real, into a small image,
    // then this goes off by itself: a picture drawn ahead readies the converter.
    void drawNextFrameHidden(bool on);

    // Where the next frame goes, numbered by the window; while on the screen the renderer
    // waits for it, and the engine with it (it drops frames should that take too long).
    void lend(const Target &target, std::uint64_t lease);
    // Takes the lent pixels back, waiting for a render into them to end. A frame reported for
    // that lease afterwards is to be ignored.
    void recall();

    // From any thread (the engine's update callback among them): render once more.
    void requestRender();

Q_SIGNALS:
    // Emitted on the render thread, so delivered queued: the frame is in the pixels of LEASE
    // and due at the engine's clock time DUE_US (0: at once, a redraw).
    void frameReady(std::uint64_t lease, std::int64_t dueUs);

private:
    void loop();
    // Whether a frame was drawn hidden, as asked; otherwise it was taken unseen.
    bool takeOffScreen(bool drawHidden);
    // The time the frame drawn is due at (0: at once); nothing if nothing was drawn.
    std::optional<std::int64_t> renderFor(const Target &target);
    bool renderInto(uchar *bits, QSize size, qsizetype bytesPerLine);
    void skipFrame();

    mpv_render_context *m_render;
    std::unique_ptr<QThread> m_thread;

    // Shared with the render thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    bool m_onScreen = false;
    bool m_drawHidden = false;
    Target m_target;
    std::uint64_t m_lease = 0; // 0: nothing lent
    bool m_rendering = false;  // into the lent pixels, outside the lock
    bool m_recalled = false;   // during that render

    // The render thread's own.
    QImage m_hidden;
};
