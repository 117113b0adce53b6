#pragma once

#include <QOpenGLWidget>

#include <mpv/render.h>

class MpvEngine;

// Shows the engine's video through its render API. The render context can only be made once
// the widget's GL context exists, and the engine refuses to load a file before that: ready()
// tells when it has been made.
class VideoView : public QOpenGLWidget {
    Q_OBJECT
public:
    // The engine must outlive the render context: call releaseRenderContext() before it goes.
    explicit VideoView(MpvEngine &engine, QWidget *parent = nullptr);
    ~VideoView() override;

    VideoView(const VideoView &) = delete;
    VideoView &operator=(const VideoView &) = delete;

    bool isReady() const { return m_render != nullptr; }
    // Frees the render context with the GL context current. Safe to call more than once.
    void releaseRenderContext();

Q_SIGNALS:
    void ready();
    void frameDrawn();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    static void *procAddress(void *context, const char *name);
    static void requestUpdate(void *self);

    MpvEngine &m_engine;
    mpv_render_context *m_render = nullptr;
    QMetaObject::Connection m_contextGone;
};
