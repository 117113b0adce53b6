#pragma once

#include "engine/FrameRenderer.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
class MpvEngine;

// Shows the engine's video in a native window of its own (hosted with
// QWidget::createWindowContainer). The engine converts and scales each frame on the CPU, on a
// thread of its own (FrameRenderer), straight into the window's backing store, which goes to
// the screen when the frame is due. No OpenGL: without a GPU it is emulated on the CPU, at
// three times the CPU of this for the same picture.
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

    // Ends the render thread, then frees the render context. Safe to call more than once.
    void releaseRenderContext();

    // While on, the next frame the engine hands over with the view off the screen is drawn for
    // real into a small image of the renderer's, rather than taken with rendering skipped; it
    // goes off by itself once a frame has been drawn so. For a picture drawn ahead to ready
    // the converter.
    void drawNextFrameHidden(bool on) { m_renderer->drawNextFrameHidden(on); }

    // While on, no frame is put on the screen (each is taken unseen); once off, the last one is
    // drawn as soon as the top-level window has the size asked of it on the screen. For the
    // first frames of a file, until the window has taken its size.
    void holdFrames(bool on);

Q_SIGNALS:
    // After each frame put on the screen.
    void frameDrawn();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool onScreen() const;
    bool drawing() const;
    void updateDrawing();
    void releaseWhenSettled();
    bool topLevelSettled() const;
    void lend();
    void reclaim();
    void endPaint(bool drawn);
    void takeFrame(std::uint64_t lease, std::int64_t dueUs);
    void showNow();
    void fitConverterThreads();
    static void requestUpdate(void *self);

    QBackingStore m_store;
    QImage m_converted; // a frame on its way to a backing store in another format
    MpvEngine &m_engine;
    mpv_render_context *m_render = nullptr;
    int m_converterThreads = 0; // as last asked of the engine; 0: its own default
    std::unique_ptr<FrameRenderer> m_renderer;
    QPointer<QWidget> m_box; // the container, which owns this
    bool m_held = false;
    QElapsedTimer m_settling; // since the hold was lifted
    QTimer m_settleCheck;
    // The backing store is open for painting and its pixels lent to the renderer while this is
    // not 0: nothing else may touch the store then.
    std::uint64_t m_lease = 0;
    std::uint64_t m_leases = 0;
    bool m_lentConverted = false; // m_converted lent in place of the store's pixels
    // A frame is shown when it is due; the store is lent again once it is up.
    QTimer m_showTimer;
    bool m_showPending = false;
};
