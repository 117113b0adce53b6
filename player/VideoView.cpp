#include "player/VideoView.h"

#include "app/FatalError.h"
#include "player/MpvEngine.h"

#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <mpv/render_gl.h>

namespace {

bool openGlWorks() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) {
        return false;
    }
    context.doneCurrent();
    return true;
}

} // namespace

VideoView::VideoView(MpvEngine &engine, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_engine(engine) {
    // Without a working OpenGL, Qt crashes composing the window that holds this widget instead
    // of reporting anything: find out before it is shown.
    static const bool usable = openGlWorks();
    if (!usable) {
        reportFatalError(
            QStringLiteral("OpenGL を使用できません (グラフィックドライバーを確認してください)"));
    }
    setFocusPolicy(Qt::NoFocus);
}

VideoView::~VideoView() {
    releaseRenderContext();
    // ~QOpenGLWidget destroys the GL context, which would call back into this half-destroyed
    // object.
    disconnect(m_contextGone);
}

void VideoView::initializeGL() {
    // Called again if the GL context is ever recreated; the render context of the old one was
    // freed on its aboutToBeDestroyed. (Freeing here would make the wrong context current.)
    mpv_opengl_init_params glInit{&VideoView::procAddress, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int result = mpv_render_context_create(&m_render, m_engine.handle(), params);
    if (result < 0) {
        m_render = nullptr;
        reportFatalError(
            QStringLiteral("映像の描画を準備できません (mpv_render_context_create: %1)")
                .arg(QString::fromUtf8(mpv_error_string(result))));
    }
    mpv_render_context_set_update_callback(m_render, &VideoView::requestUpdate, this);
    disconnect(m_contextGone);
    m_contextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                            &VideoView::releaseRenderContext, Qt::DirectConnection);
    Q_EMIT ready();
}

void VideoView::paintGL() {
    if (m_render == nullptr) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), qRound(width() * ratio),
                       qRound(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_render, params) >= 0) {
        Q_EMIT frameDrawn();
    }
}

void VideoView::releaseRenderContext() {
    if (m_render == nullptr) {
        return;
    }
    // The engine's GL objects live in our GL context: it has to be current while they go.
    makeCurrent();
    mpv_render_context_free(m_render);
    m_render = nullptr;
    doneCurrent();
}

void *VideoView::procAddress(void * /*context*/, const char *name) {
    QOpenGLContext *current = QOpenGLContext::currentContext();
    if (current == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void *>(current->getProcAddress(name));
}

void VideoView::requestUpdate(void *self) {
    // Engine thread: only post the repaint.
    auto *view = static_cast<VideoView *>(self);
    QMetaObject::invokeMethod(
        view, [view] { view->update(); }, Qt::QueuedConnection);
}
