#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWindow>

#include <atomic>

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
    static void *procAddress(void *context, const char *name);
    static void requestUpdate(void *self);

    QOpenGLContext m_context;
    QOffscreenSurface m_offscreen;
    mpv_render_context *m_render = nullptr;
    // Set while a render is posted: the engine may ask again before it has been done.
    std::atomic<bool> m_renderQueued = false;
};
