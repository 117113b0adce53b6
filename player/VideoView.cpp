#include "player/VideoView.h"

#include "app/FatalError.h"
#include "player/MpvEngine.h"

#include <QExposeEvent>
#include <QPainter>
#include <QWidget>

#include <mpv/client.h>
#include <mpv/render.h>

#include <cstring>
#include <utility>

namespace {

// Whether the backing store's image has the renderer's layout (QImage::Format_RGB32), so that a
// frame is copied in line by line. The alpha version of that format, which the toolkit's
// backing store uses for speed where the window has no alpha channel, counts too: the screen
// then ignores the fourth byte, which the engine leaves undefined.
bool sameLayout(const QImage &image, bool alphaIgnored) {
    return image.format() == QImage::Format_RGB32 ||
           (alphaIgnored && image.format() == QImage::Format_ARGB32_Premultiplied);
}

} // namespace

VideoView::VideoView(MpvEngine &engine)
    : m_store(this)
    , m_engine(engine.handle()) {
    setSurfaceType(QSurface::RasterSurface);
    setFlag(Qt::WindowTransparentForInput);

    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int result = mpv_render_context_create(&m_render, engine.handle(), params);
    if (result < 0) {
        m_render = nullptr;
        reportFatalError(
            QStringLiteral("映像の描画を準備できません (mpv_render_context_create: %1)")
                .arg(QString::fromUtf8(mpv_error_string(result))));
    }
    m_renderer = std::make_unique<FrameRenderer>(m_render);
    // Queued: the frame is emitted on the render thread.
    connect(m_renderer.get(), &FrameRenderer::frameReady, this, &VideoView::takeFrame,
            Qt::QueuedConnection);
    mpv_render_context_set_update_callback(m_render, &VideoView::requestUpdate, this);

    m_showTimer.setSingleShot(true);
    m_showTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_showTimer, &QTimer::timeout, this, &VideoView::showNow);
}

QWidget *VideoView::host(std::unique_ptr<VideoView> view, QWidget *parent) {
    QWidget *box = QWidget::createWindowContainer(view.release(), parent);
    box->setObjectName(QStringLiteral("VideoBox"));
    box->setFocusPolicy(Qt::NoFocus);
    // The view's own window covers the box: the parent window's backing store is then never
    // painted there, and those pages (3.6 MiB at 720p) are never touched.
    box->setAttribute(Qt::WA_OpaquePaintEvent);
    box->lower();
    box->hide(); // until there is a picture to show
    return box;
}

VideoView::~VideoView() {
    releaseRenderContext();
}

void VideoView::releaseRenderContext() {
    if (m_render == nullptr) {
        return;
    }
    m_showTimer.stop();
    m_showPending = false;
    m_renderer->stop();                // no render call after this returns
    mpv_render_context_free(m_render); // nor an update callback after this
    m_render = nullptr;
}

void VideoView::exposeEvent(QExposeEvent *event) {
    QWindow::exposeEvent(event);
    updateTarget();
    // Drawn again at once: the first frame of a file is drawn at its window's first exposure.
    // Without a new frame the engine draws its last one again.
    if (isExposed() && m_render != nullptr) {
        m_renderer->requestRender();
    }
}

void VideoView::resizeEvent(QResizeEvent *event) {
    QWindow::resizeEvent(event);
    m_storePixels = QSize();
    updateTarget();
    if (m_render != nullptr) {
        m_renderer->requestRender();
    }
}

void VideoView::updateTarget() {
    const bool onScreen = isExposed() && width() > 0 && height() > 0;
    const QSize pixels = m_storePixels.isValid() ? m_storePixels : size() * devicePixelRatio();
    m_renderer->setTarget(pixels, onScreen);
}

void VideoView::takeFrame(const FrameRenderer::Frame &frame) {
    // A frame still waiting for its time goes up now: the new one is copied over it.
    showNow();
    QImage image = frame.image;
    if (m_render == nullptr || !isExposed() || width() <= 0 || height() <= 0) {
        m_renderer->recycle(std::move(image));
        return;
    }
    paint(image);
    m_renderer->recycle(std::move(image));
    m_showPending = true;
    const std::int64_t waitMs =
        frame.dueUs > 0 ? (frame.dueUs - mpv_get_time_us(m_engine)) / 1000 : 0;
    if (waitMs > 0) {
        m_showTimer.start(static_cast<int>(waitMs));
    } else {
        showNow();
    }
}

void VideoView::paint(const QImage &frame) {
    const QRect area(QPoint(), size());
    if (m_store.size() != size()) {
        m_store.resize(size());
    }
    m_store.beginPaint(area);
    QPaintDevice *device = m_store.paintDevice();
    auto *image = dynamic_cast<QImage *>(device);
    if (image != nullptr && image->size() == frame.size() &&
        sameLayout(*image, !format().hasAlpha())) {
        const auto lineBytes = static_cast<std::size_t>(frame.width()) * 4;
        for (int y = 0; y < frame.height(); ++y) {
            std::memcpy(image->scanLine(y), frame.constScanLine(y), lineBytes);
        }
    } else {
        // A backing store in another format (a 16-bit screen) is converted into by the
        // toolkit; a frame drawn before the window's size changed is stretched over it.
        QPainter painter(device);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area, frame);
    }
    if (image != nullptr && image->size() != m_storePixels) {
        m_storePixels = image->size();
        updateTarget();
    }
    m_store.endPaint();
}

void VideoView::showNow() {
    m_showTimer.stop();
    if (!std::exchange(m_showPending, false) || !isExposed()) {
        return;
    }
    m_store.flush(QRect(QPoint(), size()));
    Q_EMIT frameDrawn();
}

void VideoView::requestUpdate(void *self) {
    // Engine thread: no engine call here, only the request.
    static_cast<VideoView *>(self)->m_renderer->requestRender();
}
