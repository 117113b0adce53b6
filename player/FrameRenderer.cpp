#include "player/FrameRenderer.h"

#include <QThread>

#include <mpv/render.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// A frame drawn hidden is drawn at this size, whatever the window's.
constexpr QSize kHiddenTarget(96, 54);

// The engine draws in place only where the buffer and each of its lines start on a multiple
// of 64 bytes; elsewhere it draws into a copy of the whole frame first.
constexpr std::size_t kAlignment = 64;

// Frames in the window's hands at once: one waiting for its time, one on its way. The engine
// waits for the render of the next one meanwhile, and drops frames should the window fall
// behind, as it would for a slow screen.
constexpr int kBuffersOut = 2;

// The layout of QImage::Format_RGB32 in memory in the engine's words; it leaves the fourth
// byte undefined.
const char *rgb32Format() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb";
}

void freeAligned(void *data) {
    ::operator delete[](data, std::align_val_t{kAlignment});
}

QImage alignedImage(QSize pixels) {
    const auto stride =
        (static_cast<std::size_t>(pixels.width()) * 4 + kAlignment - 1) / kAlignment * kAlignment;
    const std::size_t bytes = stride * static_cast<std::size_t>(pixels.height());
    auto *data = static_cast<uchar *>(::operator new[](bytes, std::align_val_t{kAlignment}));
    return QImage(data, pixels.width(), pixels.height(), static_cast<qsizetype>(stride),
                  QImage::Format_RGB32, &freeAligned, data);
}

} // namespace

FrameRenderer::FrameRenderer(mpv_render_context *render, QObject *parent)
    : QObject(parent)
    , m_render(render)
    , m_thread(QThread::create([this] { loop(); }))
    , m_hidden(alignedImage(kHiddenTarget)) {
    m_thread->setObjectName(QStringLiteral("VideoRender"));
    m_thread->start();
}

FrameRenderer::~FrameRenderer() {
    stop();
}

void FrameRenderer::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread->wait();
}

void FrameRenderer::setTarget(QSize pixels, bool onScreen) {
    const std::lock_guard lock(m_mutex);
    m_pixels = pixels;
    m_onScreen = onScreen;
}

void FrameRenderer::drawNextFrameHidden(bool on) {
    const std::lock_guard lock(m_mutex);
    m_drawHidden = on;
}

void FrameRenderer::requestRender() {
    {
        const std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_all();
}

void FrameRenderer::recycle(QImage &&buffer) {
    {
        const std::lock_guard lock(m_mutex);
        --m_buffersOut;
        // Kept only while it still fits: the next frame is drawn at the window's size.
        if (!buffer.isNull() && buffer.size() == m_pixels && m_free.empty()) {
            m_free.push_back(std::move(buffer));
        }
    }
    m_wake.notify_all();
}

void FrameRenderer::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_requested; });
        if (m_stopping) {
            return;
        }
        // Cleared first: a request arriving during the render asks for another one.
        m_requested = false;
        const QSize pixels = m_pixels;
        const bool onScreen = m_onScreen && !pixels.isEmpty();
        const bool drawHidden = !onScreen && m_drawHidden;
        lock.unlock();
        renderOnce(pixels, onScreen, drawHidden);
        lock.lock();
    }
}

void FrameRenderer::renderOnce(QSize pixels, bool onScreen, bool drawHidden) {
    mpv_render_context_update(m_render);
    mpv_render_frame_info next{};
    mpv_render_context_get_info(m_render, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next});
    const bool present = (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0;
    if (!onScreen) {
        if (drawHidden && present) {
            renderInto(m_hidden);
            const std::lock_guard lock(m_mutex);
            m_drawHidden = false;
        } else {
            skipFrame();
        }
        return;
    }
    QImage buffer = takeBuffer(pixels);
    if (buffer.isNull() || !renderInto(buffer)) {
        recycle(std::move(buffer));
        return;
    }
    // A new frame carries the time it is due; a redraw goes up at once.
    const bool timed = present && (next.flags & MPV_RENDER_FRAME_INFO_REDRAW) == 0;
    Q_EMIT frameReady(
        Frame{std::move(buffer), timed ? std::max<std::int64_t>(next.target_time, 0) : 0});
}

QImage FrameRenderer::takeBuffer(QSize pixels) {
    std::unique_lock lock(m_mutex);
    // Waits for the window to give one back rather than queue frames it cannot keep up with.
    m_wake.wait(lock, [this] { return m_stopping || m_buffersOut < kBuffersOut; });
    if (m_stopping) {
        ++m_buffersOut; // given back by the caller like any other
        return {};
    }
    ++m_buffersOut;
    QImage buffer;
    if (!m_free.empty()) {
        buffer = std::move(m_free.back());
        m_free.pop_back();
    }
    lock.unlock();
    if (buffer.size() != pixels) {
        buffer = alignedImage(pixels);
    }
    return buffer;
}

bool FrameRenderer::renderInto(const QImage &image) {
    int size[]{image.width(), image.height()};
    auto stride = static_cast<size_t>(image.bytesPerLine());
    // Written in place even while a copy of the image is still on its way out of the window's
    // queue: a buffer comes back only once the window is done reading it, and a detach would
    // copy it, and lose its alignment.
    auto *pixels = const_cast<uchar *>(image.constBits());
    int waitForTime = 0; // the window puts the frame up when it is due
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(rgb32Format())},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(m_render, params) >= 0;
}

void FrameRenderer::skipFrame() {
    int skip = 1;
    int waitForTime = 0;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
}
