#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>
#include <QWindow>

#include <atomic>

struct mpv_handle;
struct mpv_render_context;
class MpvEngine;

// Shows the engine's video through its render API, drawn straight into a native window of its
// own (hosted with QWidget::createWindowContainer). A QOpenGLWidget has each frame drawn into a
// texture and then composed again by the toolkit with the rest of the window: on a software
// renderer that second pass costs as much as the video itself.
//
// The GL and render contexts are made with the view, on an offscreen surface, so the engine can
// load a file before the window has ever been shown. The window takes no input: clicks and keys
// go to the widgets around it, as if the video were painted there.
class VideoView : public QWindow {
    Q_OBJECT
public:
    // The engine must outlive the render context: call releaseRenderContext() before it goes.
    explicit VideoView(MpvEngine &engine);
    ~VideoView() override;

    // Frees the render context with the GL context current. Safe to call more than once.
    void releaseRenderContext();

    // While on, the next frame the engine hands over with the view off the screen is drawn for
    // real into the offscreen surface, rather than taken with rendering skipped; it goes off by
    // itself once a frame has been drawn so. For a picture drawn ahead to ready the driver.
    void drawNextFrameHidden(bool on) { m_drawHidden = on; }

Q_SIGNALS:
    // After each frame put on the screen.
    void frameDrawn();

protected:
    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRender(); // from any thread
    void render();
    void swapNow();
    static void *procAddress(void *context, const char *name);
    static void requestUpdate(void *self);

    QOpenGLContext m_context;
    QOffscreenSurface m_offscreen;
    mpv_handle *m_engine;
    mpv_render_context *m_render = nullptr;
    // A frame is drawn as soon as the engine hands it over and shown when it is due: waiting
    // inside the render instead would hold the event loop for most of each frame's time.
    QTimer m_swapTimer;
    bool m_swapPending = false;
    bool m_drawHidden = false;
    // Set while a render is posted: the engine may ask again before it has been done.
    std::atomic<bool> m_renderQueued = false;
};
