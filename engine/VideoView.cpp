#include "engine/VideoView.h"

#include "base/FatalError.h"
#include "engine/ConverterThreads.h"
#include "engine/MpvEngine.h"
#include "engine/MpvReplyId.h"
#include "platform/WaylandFrames.h"
#include "platform/X11Window.h"

#include <QExposeEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QThread>
#include <QWidget>

#include <mpv/client.h>
#include <mpv/render.h>

#include <utility>

namespace {

// Whether the backing store's image has the renderer's layout (QImage::Format_RGB32), so that the
// engine draws straight into it. The alpha version of that format, which the toolkit's
// backing store uses for speed where the window has no alpha channel, counts too: the screen
// then ignores the fourth byte, which the engine leaves undefined.
bool sameLayout(const QImage &image, bool alphaIgnored) {
    return image.format() == QImage::Format_RGB32 ||
           (alphaIgnored && image.format() == QImage::Format_ARGB32_Premultiplied);
}

// How often a held frame looks whether the top-level window has its new size yet, and how
// long it waits for that at most: a window manager may refuse the size.
constexpr int kSettlePollMs = 4;
constexpr int kSettleLimitMs = 300;

} // namespace

VideoView::VideoView(MpvEngine &engine)
    : m_store(this)
    , m_engine(engine) {
    wayland::keepWindowsShownThroughLateFrames();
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

    m_settleCheck.setSingleShot(true);
    m_settleCheck.setInterval(kSettlePollMs);
    connect(&m_settleCheck, &QTimer::timeout, this, &VideoView::releaseWhenSettled);

    m_showTimer.setSingleShot(true);
    m_showTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_showTimer, &QTimer::timeout, this, &VideoView::showNow);
    fitConverterThreads();
}

QWidget *VideoView::host(std::unique_ptr<VideoView> view, QWidget *parent) {
    VideoView *own = view.release();
    QWidget *box = QWidget::createWindowContainer(own, parent);
    own->m_box = box;
    // The box takes a new size at once, the native window a moment later.
    box->installEventFilter(own);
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
    m_renderer->stop(); // no render call after this returns
    if (m_lease != 0) {
        endPaint(false);
    }
    mpv_render_context_free(m_render); // nor an update callback after this
    m_render = nullptr;
}

bool VideoView::onScreen() const {
    return isExposed() && width() > 0 && height() > 0;
}

bool VideoView::drawing() const {
    // A size asked of the box and not yet taken by the native window: a frame drawn now would
    // be drawn at the size that is going.
    return onScreen() && !m_held && (m_box == nullptr || m_box->size() == size());
}

void VideoView::holdFrames(bool on) {
    m_settleCheck.stop();
    if (on) {
        if (!std::exchange(m_held, true)) {
            updateDrawing();
        }
    } else if (m_held) {
        m_settling.start();
        releaseWhenSettled();
    }
}

void VideoView::releaseWhenSettled() {
    if (!topLevelSettled() && m_settling.elapsed() < kSettleLimitMs) {
        m_settleCheck.start();
        return;
    }
    m_held = false;
    updateDrawing();
}

bool VideoView::topLevelSettled() const {
    // The window manager applies a new size of the top-level window in its own time: a frame
    // put up before then would show cut to the window's old size.
    if (m_box == nullptr) {
        return true;
    }
    QWidget *top = m_box->window();
    QWindow *topWindow = top->windowHandle();
    const std::optional<QSize> server =
        topWindow != nullptr ? serverSize(*topWindow) : std::nullopt;
    if (!server) {
        return true;
    }
    const QRect box(m_box->mapTo(top, QPoint(0, 0)), m_box->size());
    const QSize needed = QSize(box.right() + 1, box.bottom() + 1) * top->devicePixelRatio();
    // A pixel short of it in rounding a fractional scale.
    return server->width() + 1 >= needed.width() && server->height() + 1 >= needed.height();
}

void VideoView::updateDrawing() {
    if (m_render == nullptr) {
        return;
    }
    m_renderer->setOnScreen(drawing());
    // Drawn again at once: the first frame of a file is drawn at its window's first exposure.
    // Without a new frame the engine draws its last one again.
    if (drawing()) {
        lend();
        m_renderer->requestRender();
    }
}

bool VideoView::event(QEvent *event) {
    if (event->type() == QEvent::PlatformSurface) {
        switch (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()) {
        case QPlatformSurfaceEvent::SurfaceCreated:
            // Black until the first frame, and at each new size until the next one; the window
            // it lies in black where it grows, until the toolkit has painted it.
            useBlackBackground(*this, true);
            if (QWindow *top = parent(); top != nullptr) {
                while (top->parent() != nullptr) {
                    top = top->parent();
                }
                useBlackBackground(*top, false);
            }
            break;
        case QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed:
            // The store's pixels belong to the native window: taken back before it goes.
            m_showTimer.stop();
            m_showPending = false;
            reclaim();
            break;
        }
    }
    return QWindow::event(event);
}

bool VideoView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_box && event->type() == QEvent::Resize) {
        updateDrawing();
    }
    return QWindow::eventFilter(watched, event);
}

void VideoView::exposeEvent(QExposeEvent *event) {
    QWindow::exposeEvent(event);
    updateDrawing();
}

void VideoView::resizeEvent(QResizeEvent *event) {
    QWindow::resizeEvent(event);
    if (m_render == nullptr) {
        return;
    }
    fitConverterThreads();
    // The store changes size: the frame at the old one is neither finished nor shown.
    reclaim();
    m_showTimer.stop();
    m_showPending = false;
    updateDrawing();
}

void VideoView::lend() {
    if (m_lease != 0 || m_showPending || !onScreen()) {
        return;
    }
    const QRect area(QPoint(), size());
    if (m_store.size() != size()) {
        m_store.resize(size());
    }
    m_store.beginPaint(area);
    auto *image = dynamic_cast<QImage *>(m_store.paintDevice());
    m_lentConverted = image == nullptr || !sameLayout(*image, !format().hasAlpha());
    if (m_lentConverted) {
        // A backing store in another format (a 16-bit screen): drawn in one the engine has,
        // and converted by the toolkit on the way in.
        const QSize pixels = image != nullptr ? image->size() : size() * devicePixelRatio();
        if (m_converted.size() != pixels) {
            m_converted = QImage(pixels, QImage::Format_RGB32);
        }
        image = &m_converted;
    }
    m_lease = ++m_leases;
    m_renderer->lend({image->bits(), image->size(), image->bytesPerLine()}, m_lease);
}

void VideoView::reclaim() {
    if (m_lease != 0) {
        m_renderer->recall();
        endPaint(false);
    }
}

void VideoView::endPaint(bool drawn) {
    if (drawn && m_lentConverted) {
        QPainter(m_store.paintDevice()).drawImage(QRect(QPoint(), size()), m_converted);
    }
    m_store.endPaint();
    m_lease = 0;
}

void VideoView::takeFrame(std::uint64_t lease, std::int64_t dueUs) {
    if (lease != m_lease) {
        return; // recalled meanwhile
    }
    endPaint(true);
    m_showPending = true;
    const std::int64_t waitMs = dueUs > 0 ? (dueUs - mpv_get_time_us(m_engine.handle())) / 1000 : 0;
    if (waitMs > 0) {
        m_showTimer.start(static_cast<int>(waitMs));
    } else {
        showNow();
    }
}

void VideoView::showNow() {
    m_showTimer.stop();
    if (!std::exchange(m_showPending, false)) {
        return;
    }
    if (isExposed()) {
        m_store.flush(QRect(QPoint(), size()));
        Q_EMIT frameDrawn();
    }
    lend(); // for the next frame
}

void VideoView::fitConverterThreads() {
    // Asked of the engine, never waited for: the next frame converted takes it up.
    const int threads =
        converterThreadsFor(size() * devicePixelRatio(), QThread::idealThreadCount());
    if (std::exchange(m_converterThreads, threads) != threads) {
        m_engine.setString(replyNumber(MpvReplyId::None), "zimg-threads",
                           QByteArray::number(threads).constData());
    }
}

void VideoView::requestUpdate(void *self) {
    // Engine thread: no engine call here, only the request.
    static_cast<VideoView *>(self)->m_renderer->requestRender();
}
