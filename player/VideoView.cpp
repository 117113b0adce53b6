#include "player/VideoView.h"

#include "app/FatalError.h"
#include "player/MpvEngine.h"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <utility>

namespace {

// A render to do, posted to the view itself.
const QEvent::Type kRenderRequest = static_cast<QEvent::Type>(QEvent::registerEventType());

// A frame drawn hidden is drawn at this size, whatever the surface's: the driver's code for a
// program does not depend on the size drawn to.
constexpr QSize kHiddenTarget(96, 54);

[[noreturn]] void noOpenGl() {
    reportFatalError(
        QStringLiteral("OpenGL を使用できません (グラフィックドライバーを確認してください)"));
}

} // namespace

VideoView::VideoView(MpvEngine &engine)
    : m_engine(engine.handle()) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFlag(Qt::WindowTransparentForInput);

    // Checked here, before any window is shown: without a working OpenGL the toolkit would
    // crash at the first frame instead of reporting anything.
    if (!m_context.create()) {
        noOpenGl();
    }
    setFormat(m_context.format());
    m_offscreen.setFormat(m_context.format());
    m_offscreen.create();
    if (!m_offscreen.isValid() || !m_context.makeCurrent(&m_offscreen)) {
        noOpenGl();
    }

    mpv_opengl_init_params glInit{&VideoView::procAddress, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int result = mpv_render_context_create(&m_render, engine.handle(), params);
    m_context.doneCurrent();
    if (result < 0) {
        m_render = nullptr;
        reportFatalError(
            QStringLiteral("映像の描画を準備できません (mpv_render_context_create: %1)")
                .arg(QString::fromUtf8(mpv_error_string(result))));
    }
    mpv_render_context_set_update_callback(m_render, &VideoView::requestUpdate, this);

    m_swapTimer.setSingleShot(true);
    m_swapTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_swapTimer, &QTimer::timeout, this, &VideoView::swapNow);
}

VideoView::~VideoView() {
    releaseRenderContext();
}

void VideoView::releaseRenderContext() {
    if (m_render == nullptr) {
        return;
    }
    m_swapTimer.stop();
    m_swapPending = false;
    // The engine's GL objects live in our GL context: it has to be current while they go.
    m_context.makeCurrent(&m_offscreen);
    mpv_render_context_free(m_render); // no update callback after this returns
    m_render = nullptr;
    m_context.doneCurrent();
}

bool VideoView::event(QEvent *event) {
    if (event->type() == kRenderRequest) {
        // Cleared first: a request arriving during the render posts another one.
        m_renderQueued = false;
        render();
        return true;
    }
    // The context must not stay current on a native window that is going away.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed &&
        m_context.surface() == this) {
        m_context.doneCurrent();
    }
    return QWindow::event(event);
}

void VideoView::exposeEvent(QExposeEvent *event) {
    QWindow::exposeEvent(event);
    // Drawn now rather than posted: a posted render waits behind the reports and the widgets'
    // repaints, and the first frame of a file is drawn at its window's first exposure. Without
    // a new frame the engine draws its last one again.
    if (isExposed()) {
        render();
    }
}

void VideoView::resizeEvent(QResizeEvent *event) {
    QWindow::resizeEvent(event);
    scheduleRender();
}

void VideoView::scheduleRender() {
    // Posted at a low priority, like a repaint, it lets the engine's events, the reports and
    // input go first; and one posted render serves every request made before it runs.
    if (!m_renderQueued.exchange(true)) {
        QCoreApplication::postEvent(this, new QEvent(kRenderRequest), Qt::LowEventPriority);
    }
}

void VideoView::render() {
    if (m_render == nullptr) {
        return;
    }
    // A frame still waiting for its time goes up now: the next one is drawn over it.
    swapNow();
    const bool onScreen = isExposed() && width() > 0 && height() > 0;
    if (!m_context.makeCurrent(onScreen ? static_cast<QSurface *>(this) : &m_offscreen)) {
        return;
    }
    mpv_render_frame_info next{};
    mpv_render_context_get_info(m_render, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next});
    // Off the screen the frame is still taken, without drawing it (but for one asked to be
    // drawn ahead): the engine waits for each frame to be rendered, and a hidden window would
    // otherwise hold playback back.
    const bool drawHidden =
        !onScreen && m_drawHidden && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0;
    const qreal ratio = devicePixelRatio();
    const QSize target = onScreen ? size() * ratio : kHiddenTarget;
    mpv_opengl_fbo fbo{static_cast<int>(m_context.defaultFramebufferObject()), target.width(),
                       target.height(), 0};
    int flipY = 1;
    int skip = onScreen || drawHidden ? 0 : 1;
    int waitForTime = 0;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int result = mpv_render_context_render(m_render, params);
    if (drawHidden) {
        m_drawHidden = false;
    }
    if (result < 0 || !onScreen) {
        return;
    }
    m_swapPending = true;
    // A new frame carries the time it is due; a redraw goes up at once.
    const bool timed = (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0 &&
                       (next.flags & MPV_RENDER_FRAME_INFO_REDRAW) == 0 && next.target_time > 0;
    const std::int64_t waitMs = timed ? (next.target_time - mpv_get_time_us(m_engine)) / 1000 : 0;
    if (waitMs > 0) {
        m_swapTimer.start(static_cast<int>(waitMs));
    } else {
        swapNow();
    }
}

void VideoView::swapNow() {
    m_swapTimer.stop();
    if (!std::exchange(m_swapPending, false) || !isExposed() || !m_context.makeCurrent(this)) {
        return;
    }
    m_context.swapBuffers(this);
    Q_EMIT frameDrawn();
}

void *VideoView::procAddress(void * /*context*/, const char *name) {
    QOpenGLContext *current = QOpenGLContext::currentContext();
    if (current == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void *>(current->getProcAddress(name));
}

void VideoView::requestUpdate(void *self) {
    // Engine thread: no engine call here, only the request.
    static_cast<VideoView *>(self)->scheduleRender();
}
