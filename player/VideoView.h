#pragma once

#include <QBackingStore>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
class MpvEngine;

// Shows the engine's video in a native window of its own (hosted with
// QWidget::createWindowContainer). The engine converts and scales each frame on the CPU straight
// into the window's backing store, which goes to the screen when the frame is due. Without a GPU
// that costs a third of the CPU of OpenGL emulated on the CPU, and loads no graphics driver.
//
// The render context is made with the view, so the engine can load a file before the window
// has ever been shown. The window takes no input: clicks and keys go to the widgets around it,
// as if the video were painted there.
class VideoView : public QWindow {
    Q_OBJECT
public:
    // The engine must outlive the render context: call releaseRenderContext() before it goes.
    explicit VideoView(MpvEngine &engine);
    ~VideoView() override;

    // Puts the view in a container widget of the parent's, which owns it from then on: hidden,
    // below its siblings, without focus, named "VideoBox".
    static QWidget *host(std::unique_ptr<VideoView> view, QWidget *parent);

    // Frees the render context. Safe to call more than once.
    void releaseRenderContext();

    // While on, the next frame the engine hands over with the view off the screen is drawn for
    // real into a small image of its own, rather than taken with rendering skipped; it goes off
    // by itself once a frame has been drawn so. For a picture drawn ahead to ready the converter.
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
    bool renderInto(QImage &image, const char *format);
    void showNow();
    static void requestUpdate(void *self);

    QBackingStore m_store;
    QImage m_hidden;    // the target of a frame drawn hidden
    QImage m_converted; // a frame on its way to a backing store in another format
    mpv_handle *m_engine;
    mpv_render_context *m_render = nullptr;
    // A frame is drawn as soon as the engine hands it over and shown when it is due: waiting
    // inside the render instead would hold the event loop for most of each frame's time.
    QTimer m_showTimer;
    bool m_showPending = false;
    bool m_drawHidden = false;
    // Set while a render is posted: the engine may ask again before it has been done.
    std::atomic<bool> m_renderQueued = false;
};
