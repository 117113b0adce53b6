#include "engine/PictureTurn.h"

#include "base/Logging.h"
#include "engine/MpvEngine.h"
#include "engine/MpvReplyId.h"
#include "engine/MpvTrackList.h"

#include <mpv/client.h>

#include <algorithm>
#include <numbers>

namespace {

// The video tracks of the engine's track list (a cover picture is one too).
QList<PictureTurn::VideoTrack> videoTracks(const QList<MpvTrack> &list) {
    QList<PictureTurn::VideoTrack> tracks;
    for (const MpvTrack &track : list) {
        if (track.type == "video") {
            tracks.append(
                {.id = track.id, .degrees = track.rotation, .isDefault = track.isDefault});
        }
    }
    return tracks;
}

std::int64_t clockwise(std::int64_t degrees) {
    return (degrees % 360 + 360) % 360;
}

} // namespace

PictureTurn::PictureTurn(MpvEngine &engine)
    : m_engine(engine) {
    m_engine.addHook(replyNumber(MpvReplyId::PictureTurn), "on_preloaded");
}

bool PictureTurn::take(const mpv_event &event) {
    if (event.reply_userdata != replyNumber(MpvReplyId::PictureTurn)) {
        return false;
    }
    switch (event.event_id) {
    case MPV_EVENT_HOOK:
        // One hook at a time: the engine waits at each until it is continued.
        release();
        m_hook = static_cast<const mpv_event_hook *>(event.data)->id;
        m_engine.getNode(replyNumber(MpvReplyId::PictureTurn), "track-list");
        return true;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        onTracks(event);
        return true;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.error < 0) {
            // The picture then shows as stored, on its side: nothing worse.
            qCWarning(lcEngine) << "the engine refused to turn the picture:"
                                << mpv_error_string(event.error);
        }
        if (--m_pendingSets <= 0) {
            release();
        }
        return true;
    default:
        return false;
    }
}

void PictureTurn::onTracks(const mpv_event &reply) {
    const auto *property = static_cast<const mpv_event_property *>(reply.data);
    QList<VideoTrack> tracks;
    if (reply.error >= 0) {
        tracks = videoTracks(readTrackList(*property));
    }
    const Plan plan = planFor(tracks);
    const QByteArray filter = filterFor(plan.degrees);
    if (filter.isEmpty() && !plan.track) {
        release();
        return;
    }
    qCDebug(lcEngine) << "turn the picture by" << plan.degrees << "degrees:" << filter << "track"
                      << plan.track.value_or(0);
    // For this file only: the next one starts with neither again. The hook is continued on the
    // replies, once the engine has them.
    if (plan.track) {
        set("file-local-options/vid", QByteArray::number(*plan.track));
    }
    if (!filter.isEmpty()) {
        set("file-local-options/vf", filter);
    }
}

void PictureTurn::set(const char *name, const QByteArray &value) {
    ++m_pendingSets;
    m_engine.setString(replyNumber(MpvReplyId::PictureTurn), name, value.constData());
}

void PictureTurn::release() {
    m_pendingSets = 0;
    if (m_hook) {
        m_engine.continueHook(*m_hook);
        m_hook.reset();
    }
}

PictureTurn::Plan PictureTurn::planFor(const QList<VideoTrack> &tracks) {
    if (tracks.isEmpty()) {
        return {};
    }
    const std::int64_t first = clockwise(tracks.first().degrees);
    if (std::all_of(tracks.begin(), tracks.end(),
                    [first](const VideoTrack &t) { return clockwise(t.degrees) == first; })) {
        return {.degrees = first, .track = std::nullopt};
    }
    // Tracks turned differently (rare): the one marked default, else the first, is shown, with
    // its own turn.
    const auto shown =
        std::find_if(tracks.begin(), tracks.end(), [](const VideoTrack &t) { return t.isDefault; });
    const VideoTrack &track = shown != tracks.end() ? *shown : tracks.first();
    return {.degrees = clockwise(track.degrees), .track = track.id};
}

QByteArray PictureTurn::filterFor(std::int64_t degrees) {
    // Right angles exactly as the engine's own rotation gives them, pixel for pixel, at the cost
    // of a copy of each frame.
    switch (clockwise(degrees)) {
    case 0:
        return {};
    case 90:
        return QByteArrayLiteral("transpose=dir=clock");
    case 180:
        return QByteArrayLiteral("hflip,vflip");
    case 270:
        return QByteArrayLiteral("transpose=dir=cclock");
    default:
        break;
    }
    // Any other angle as the engine's command-line player does it: the whole picture turned,
    // inside a frame large enough to hold it.
    const QByteArray angle = QByteArray::number(
        static_cast<double>(clockwise(degrees)) * std::numbers::pi / 180.0, 'f', 6);
    return "rotate=angle=" + angle + ":ow=rotw(" + angle + "):oh=roth(" + angle + ")";
}
