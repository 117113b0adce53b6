#pragma once

#include <QObject>

#include <atomic>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QThread;

// Readies the graphics driver for the first picture, before or while the engine opens the first
// file. A software renderer generates code on first use, partly for each GL context and for
// each shape of draw, which held up the first frame by 20-30 ms on this kind of machine. So the
// view's own context is lent to a thread of its own to compile and draw one small program in
// the shape of the engine's video pass, while the event loop goes on (the player window paints
// meanwhile). Once the engine has a frame to draw, the context comes back after the step in
// progress (compile, compile, link, draw). It is done once there is something to play, not at
// start-up: done then, it would keep some 8 MiB for a program that may never play anything.
class RendererWarmUp : public QObject {
    Q_OBJECT
public:
    // The context must not be current anywhere; both it and the surface outlive this object.
    RendererWarmUp(QOpenGLContext &context, QOffscreenSurface &surface, QObject *parent = nullptr);
    ~RendererWarmUp() override; // waits for the thread: the context is back on return

    // GUI thread, once. The context must not be current; until contextReturned() it is not
    // the GUI thread's to use.
    void start();
    bool holdsContext() const { return m_holding; }
    // The context is needed: the warm-up ends after the step it is in.
    void wantBack();

Q_SIGNALS:
    void contextReturned();

private:
    QOpenGLContext &m_context;
    QOffscreenSurface &m_surface;
    std::unique_ptr<QThread> m_thread;
    bool m_holding = false;
    std::atomic<bool> m_wantedBack = false;
};
