#include "player/VideoView.h"

#include "app/FatalError.h"
#include "player/MpvEngine.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <mpv/client.h>
#include <mpv/render.h>

#include <utility>

namespace {

// A render to do, posted to the view itself.
const QEvent::Type kRenderRequest = static_cast<QEvent::Type>(QEvent::registerEventType());

// A frame drawn hidden is drawn at this size, whatever the window's.
constexpr QSize kHiddenTarget(96, 54);

// The engine's name for the layout of QImage::Format_RGB32 in memory (blue first, on a
// little-endian machine); the engine leaves the fourth byte undefined. Also for the alpha
// version of that format, which the toolkit's backing store uses for speed where the window
// has no alpha channel, as the screen then ignores that byte.
const char *pixelFormat(const QImage &image, bool alphaIgnored) {
    const bool layout = image.format() == QImage::Format_RGB32 ||
                        (alphaIgnored && image.format() == QImage::Format_ARGB32_Premultiplied);
    if (!layout) {
        return nullptr;
    }
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb";
}

// Qt's Wayland windows count as hidden once the compositor answers a frame more than 100 ms
// late (a loaded machine, a compositor's first frames), and Qt 6.4 may never count them as shown
// again: the picture then stays black for good. Nothing here waits on those answers, so that
// deadline is switched off for the windows made from here on, unless the user set one.
void keepWindowsShownThroughLateFrames() {
    const char *deadline = "QT_WAYLAND_FRAME_CALLBACK_TIMEOUT";
    if (!qEnvironmentVariableIsSet(deadline)) {
        qputenv(deadline, "0");
    }
}

} // namespace

VideoView::VideoView(MpvEngine &engine)
    : m_store(this)
    , m_hidden(kHiddenTarget, QImage::Format_RGB32)
    , m_engine(engine.handle()) {
    keepWindowsShownThroughLateFrames();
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
    mpv_render_context_free(m_render); // no update callback after this returns
    m_render = nullptr;
}

bool VideoView::event(QEvent *event) {
    if (event->type() == kRenderRequest) {
        // Cleared first: a request arriving during the render posts another one.
        m_renderQueued = false;
        render();
        return true;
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

bool VideoView::renderInto(QImage &image, const char *format) {
    int size[]{image.width(), image.height()};
    auto stride = static_cast<size_t>(image.bytesPerLine());
    int waitForTime = 0;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(format)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(m_render, params) >= 0;
}

void VideoView::render() {
    if (m_render == nullptr) {
        return;
    }
    // A frame still waiting for its time goes up now: the next one is drawn over it.
    showNow();
    mpv_render_frame_info next{};
    mpv_render_context_get_info(m_render, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next});
    const bool onScreen = isExposed() && width() > 0 && height() > 0;
    if (!onScreen) {
        // Off the screen the frame is still taken, without drawing it (but for one asked to be
        // drawn ahead): the engine waits for each frame to be rendered, and a hidden window
        // would otherwise hold playback back.
        if (m_drawHidden && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0) {
            m_drawHidden = false;
            renderInto(m_hidden, pixelFormat(m_hidden, true));
            return;
        }
        int skip = 1;
        int waitForTime = 0;
        mpv_render_param params[]{
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForTime},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_render, params);
        return;
    }
    const QRect area(QPoint(), size());
    if (m_store.size() != size()) {
        m_store.resize(size());
    }
    m_store.beginPaint(area);
    QPaintDevice *device = m_store.paintDevice();
    auto *image = dynamic_cast<QImage *>(device);
    bool drawn = false;
    const char *direct = image != nullptr ? pixelFormat(*image, !format().hasAlpha()) : nullptr;
    if (direct != nullptr) {
        drawn = renderInto(*image, direct);
    } else {
        // A backing store in another format (a 16-bit screen): drawn in one the engine has, and
        // converted by the toolkit on the way in.
        const QSize pixels = size() * devicePixelRatio();
        if (m_converted.size() != pixels) {
            m_converted = QImage(pixels, QImage::Format_RGB32);
        }
        drawn = renderInto(m_converted, pixelFormat(m_converted, true));
        if (drawn) {
            QPainter(device).drawImage(area, m_converted);
        }
    }
    m_store.endPaint();
    if (!drawn) {
        return;
    }
    m_showPending = true;
    // A new frame carries the time it is due; a redraw goes up at once.
    const bool timed = (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0 &&
                       (next.flags & MPV_RENDER_FRAME_INFO_REDRAW) == 0 && next.target_time > 0;
    const std::int64_t waitMs = timed ? (next.target_time - mpv_get_time_us(m_engine)) / 1000 : 0;
    if (waitMs > 0) {
        m_showTimer.start(static_cast<int>(waitMs));
    } else {
        showNow();
    }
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
    static_cast<VideoView *>(self)->scheduleRender();
}
