/*
 * A render thread sleeps until a frame is requested and, while on the screen, pixels are lent. It
 * then takes the lease, draws outside the lock and emits the lease number with the frame's due
 * time. Off the screen it needs no lease and either skips the frame or draws it into a small image
 * of its own. One mutex guards the shared state and one condition variable serves both the
 * thread's sleep and a recall waiting for a render to end.
 */
#include "engine/FrameRenderer.h"

#include <QThread>

#include <mpv/render.h>

#include <algorithm>
#include <utility>

namespace {

// A frame drawn hidden is drawn at this size, whatever the window's.
constexpr QSize kHiddenTarget(96, 54);

// The layout of QImage::Format_RGB32 in memory in the engine's words; it leaves the fourth
// byte undefined.
const char *rgb32Format() {
    // A pixel is the word 0xffRRGGBB, so a little-endian machine stores its blue byte first.
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb";
}

} // namespace

FrameRenderer::FrameRenderer(mpv_render_context *render, QObject *parent)
    : QObject(parent)
    , m_render(render)
    , m_thread(QThread::create([this] { loop(); }))
    , m_hidden(kHiddenTarget, QImage::Format_RGB32) {
    m_thread->setObjectName(QStringLiteral("VideoRender"));
    // Started in the body, when the mutex and the other members that loop() uses are built.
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

void FrameRenderer::setOnScreen(bool on) {
    {
        const std::lock_guard lock(m_mutex);
        m_onScreen = on;
    }
    m_wake.notify_all();
}

// No wake-up: the thread's wait does not depend on this flag, which is read at the next frame
// taken off the screen.
void FrameRenderer::drawNextFrameHidden(bool on) {
    const std::lock_guard lock(m_mutex);
    m_drawHidden = on;
}

void FrameRenderer::lend(const Target &target, std::uint64_t lease) {
    {
        const std::lock_guard lock(m_mutex);
        m_target = target;
        m_lease = lease;
    }
    m_wake.notify_all();
}

void FrameRenderer::recall() {
    std::unique_lock lock(m_mutex);
    m_lease = 0;
    m_target = {};
    // Marks only a render under way, whose result loop() then neither reports nor lends again.
    // With none running the mark stays clear and the wait returns at once.
    m_recalled = m_rendering;
    m_wake.wait(lock, [this] { return !m_rendering; });
}

void FrameRenderer::requestRender() {
    {
        const std::lock_guard lock(m_mutex);
        // A flag, not a count: requests made before the thread gets to them end in one render.
        m_requested = true;
    }
    m_wake.notify_all();
}

void FrameRenderer::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Going off the screen also satisfies this, so a request stuck without a lease still gets
        // its frame taken.
        m_wake.wait(
            lock, [this] { return m_stopping || (m_requested && (!m_onScreen || m_lease != 0)); });
        if (m_stopping) {
            return;
        }
        // Cleared first: a request arriving during the render asks for another one.
        m_requested = false;
        if (!m_onScreen) {
            const bool drawHidden = m_drawHidden;
            lock.unlock();
            if (takeOffScreen(drawHidden)) {
                const std::lock_guard relock(m_mutex);
                m_drawHidden = false;
            }
            lock.lock();
            continue;
        }
        const Target target = m_target;
        // The lease is taken out while drawing, so a nonzero m_lease afterwards means newly lent
        // pixels, which must not be overwritten.
        const std::uint64_t lease = std::exchange(m_lease, 0);
        m_rendering = true;
        lock.unlock();
        const std::optional<std::int64_t> due = renderFor(target);
        lock.lock();
        m_rendering = false;
        const bool recalled = std::exchange(m_recalled, false);
        if (!due && !recalled && m_lease == 0) {
            // Nothing was drawn into it: still lent, for the next render.
            m_target = target;
            m_lease = lease;
        }
        m_wake.notify_all(); // a recall waiting for the render to end
        if (due && !recalled) {
            // Unlocked, as a directly connected slot that calls lend() would lock the same mutex
            // again.
            lock.unlock();
            Q_EMIT frameReady(lease, *due);
            lock.lock();
        }
    }
}

bool FrameRenderer::takeOffScreen(bool drawHidden) {
    mpv_render_context_update(m_render);
    mpv_render_frame_info next{};
    // Asked before rendering, which uses up the frame described here. With no frame present the
    // wish for a hidden draw stays set.
    mpv_render_context_get_info(m_render, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next});
    if (drawHidden && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0) {
        renderInto(m_hidden.bits(), m_hidden.size(), m_hidden.bytesPerLine());
        return true;
    }
    skipFrame();
    return false;
}

std::optional<std::int64_t> FrameRenderer::renderFor(const Target &target) {
    mpv_render_context_update(m_render);
    mpv_render_frame_info next{};
    mpv_render_context_get_info(m_render, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next});
    if (!renderInto(target.bits, target.size, target.bytesPerLine)) {
        return std::nullopt;
    }
    // A new frame carries the time it is due; a redraw goes up at once.
    const bool timed = (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0 &&
                       (next.flags & MPV_RENDER_FRAME_INFO_REDRAW) == 0;
    // Zero still counts as drawn, unlike nullopt: a due time of 5000000 is passed on, a redraw or
    // a negative time gives 0.
    return timed ? std::max<std::int64_t>(next.target_time, 0) : 0;
}

bool FrameRenderer::renderInto(uchar *bits, QSize size, qsizetype bytesPerLine) {
    int pixels[]{size.width(), size.height()};
    auto stride = static_cast<size_t>(bytesPerLine);
    int waitForTime = 0; // the window puts the frame up when it is due
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_SW_SIZE, pixels},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(rgb32Format())},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, bits},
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
