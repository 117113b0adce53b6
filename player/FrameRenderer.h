#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct mpv_render_context;
class QThread;

// Converts and scales the engine's frames on a thread of its own, so that a frame as large as
// the screen never holds up the window's event loop. Each frame is drawn into a buffer of the
// renderer's and handed over by frameReady(); the window puts it up when it is due and gives
// the buffer back with recycle().
//
// The thread makes render calls only: a blocking engine call from it could wait on the engine,
// which itself waits for each frame to be rendered.
class FrameRenderer : public QObject {
    Q_OBJECT
public:
    // A frame drawn for the screen. `dueUs` is the engine's clock time it is due at, 0 for at
    // once (a redraw).
    struct Frame {
        QImage image;
        std::int64_t dueUs = 0;
    };

    // The render context must outlive the renderer, or at least its stop().
    explicit FrameRenderer(mpv_render_context *render, QObject *parent = nullptr);
    ~FrameRenderer() override;

    // Ends the thread and waits for it. Safe to call more than once.
    void stop();

    // What the next renders draw into: pixels of that size while the window is on the screen;
    // otherwise each frame is taken with rendering skipped, as the engine waits for every frame
    // to be rendered and a hidden window would hold playback back.
    void setTarget(QSize pixels, bool onScreen);
    // The next frame handed over while off the screen is drawn for real, into a small image,
    // then this goes off by itself: a picture drawn ahead readies the converter.
    void drawNextFrameHidden(bool on);

    // From any thread (the engine's update callback among them): render once more.
    void requestRender();
    // A frame's buffer, back from the window once its picture has been copied out of it.
    void recycle(QImage &&buffer);

Q_SIGNALS:
    // Emitted on the render thread: connected queued, it reaches the window's thread.
    void frameReady(FrameRenderer::Frame frame);

private:
    void loop();
    void renderOnce(QSize pixels, bool onScreen, bool drawHidden);
    bool renderInto(const QImage &image);
    void skipFrame();
    QImage takeBuffer(QSize pixels);

    mpv_render_context *m_render;
    std::unique_ptr<QThread> m_thread;

    // Shared with the render thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    QSize m_pixels;
    bool m_onScreen = false;
    bool m_drawHidden = false;
    std::vector<QImage> m_free; // buffers given back, for the next frames
    int m_buffersOut = 0;       // handed over and not given back yet

    // The render thread's own.
    QImage m_hidden;
};
