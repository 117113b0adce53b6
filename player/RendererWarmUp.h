#pragma once

#include <QObject>

#include <atomic>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QThread;

// Readies the graphics driver for the first picture, before the engine opens the first file or
// while it does. A software renderer readies its shader compiler on first use, partly for each
// GL context, which holds up the first frame by some 30 ms on this kind of machine. So the
// view's own context is lent to a thread of its own to compile one small program, while the
// event loop goes on (the player window paints meanwhile). Once the engine has a frame to draw,
// the context comes back after the step in progress (compile, compile, link). It is done once
// there is something to play, not at start-up: done then, it would keep some 8 MiB for a
// program that may never play anything.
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
