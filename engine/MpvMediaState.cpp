/*
 * Carries property changes from the engine into MediaState and the viewer's choices back to the
 * engine. One table ties each reply number to a property name, a format and a writer: the
 * constructor walks it to start observing, and take() finds the row for an incoming change and
 * runs its writer. The setters work the other way, writing MediaState first and then queuing the
 * engine request, so the engine's own report arrives later through the same table. Track and
 * chapter nodes are unpacked into plain lists before they reach the state.
 */
#include "engine/MpvMediaState.h"

#include "component/MediaState.h"
#include "engine/MpvEngine.h"
#include "engine/MpvReplies.h"
#include "engine/MpvReplyId.h"
#include "engine/MpvTrackList.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace {

// Unavailable between files: no format, read as 0, false or empty.
double numberOf(const mpv_event_property &p) {
    return p.format == MPV_FORMAT_DOUBLE ? *static_cast<const double *>(p.data) : 0.0;
}

bool flagOf(const mpv_event_property &p) {
    return p.format == MPV_FORMAT_FLAG && *static_cast<const int *>(p.data) != 0;
}

// Keeps the engine's order and drops everything that is neither "audio" nor "sub", so video tracks
// and cover pictures never reach MediaState.
QList<MediaTrack> soundAndSubtitles(const QList<MpvTrack> &tracks) {
    QList<MediaTrack> shown;
    for (const MpvTrack &track : tracks) {
        const bool sound = track.type == "audio";
        if (!sound && track.type != "sub") {
            continue;
        }
        // section(u'/', -1) is the part after the last slash: for "/films/a.srt" it gives "a.srt",
        // so an external track titled "a.srt" gets an empty title while one titled "English" keeps
        // it. A track without an external file name gets an empty fileName.
        shown.append({
            .kind = sound ? MediaTrack::Kind::Sound : MediaTrack::Kind::Subtitle,
            .id = track.id,
            .language = track.language,
            // The engine titles a file beside the film with its name: the name says it.
            .title = track.external && track.title == track.externalFileName.section(u'/', -1)
                         ? QString()
                         : track.title,
            .fileName = track.externalFileName.section(u'/', -1),
            .selected = track.selected,
        });
    }
    return shown;
}

QList<MediaChapter> chaptersOf(const mpv_event_property &p) {
    QList<MediaChapter> chapters;
    if (p.format != MPV_FORMAT_NODE) {
        return chapters;
    }
    const auto &list = *static_cast<const mpv_node *>(p.data);
    if (list.format != MPV_FORMAT_NODE_ARRAY || list.u.list == nullptr) {
        return chapters;
    }
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node &chapter = list.u.list->values[i];
        const mpv_node *time = valueOf(chapter, "time");
        // A chapter without a usable time is left out, so a position in the result can differ from
        // the engine's own chapter number.
        if (time == nullptr || time->format != MPV_FORMAT_DOUBLE) {
            continue;
        }
        chapters.append({
            .time = time->u.double_,
            .title = textOf(chapter, "title"),
        });
    }
    return chapters;
}

// What the engine is asked to tell, and where each answer goes.
struct Observed {
    MpvReplyId reply;
    const char *name;
    mpv_format format;
    // A plain function pointer, so that the table can be constexpr; the lambdas in it must
    // therefore capture nothing.
    void (*write)(MediaState &, const mpv_event_property &);
};

// A new property needs only a number in MpvReplyId and a row here. Numbers must differ between
// rows, as the lookup stops at the first match.
constexpr Observed kObserved[] = {
    {MpvReplyId::Position, "time-pos", MPV_FORMAT_DOUBLE,
     [](MediaState &s, const mpv_event_property &p) { s.setPosition(numberOf(p)); }},
    {MpvReplyId::Duration, "duration", MPV_FORMAT_DOUBLE,
     [](MediaState &s, const mpv_event_property &p) { s.setDuration(numberOf(p)); }},
    {MpvReplyId::Seekable, "seekable", MPV_FORMAT_FLAG,
     [](MediaState &s, const mpv_event_property &p) { s.setSeekable(flagOf(p)); }},
    {MpvReplyId::Title, "media-title", MPV_FORMAT_STRING,
     [](MediaState &s, const mpv_event_property &p) {
         if (p.format == MPV_FORMAT_STRING) { // kept between files
             // For a string the data points to a char pointer, not to the text itself, hence the
             // second dereference.
             s.setTitle(QString::fromUtf8(*static_cast<char *const *>(p.data)));
         }
     }},
    {MpvReplyId::Volume, "volume", MPV_FORMAT_DOUBLE,
     [](MediaState &s, const mpv_event_property &p) {
         // Without this check an unavailable value would be read as 0 and wipe out the volume held
         // in the state.
         if (p.format == MPV_FORMAT_DOUBLE) {
             // Clamped, then rounded to the nearest whole percent: 54.6 becomes 55, and 130
             // becomes 100.
             s.setVolume(static_cast<int>(std::lround(std::clamp(numberOf(p), 0.0, 100.0))));
         }
     }},
    {MpvReplyId::Mute, "mute", MPV_FORMAT_FLAG,
     [](MediaState &s, const mpv_event_property &p) {
         if (p.format == MPV_FORMAT_FLAG) {
             s.setMuted(flagOf(p));
         }
     }},
    {MpvReplyId::Speed, "speed", MPV_FORMAT_DOUBLE,
     [](MediaState &s, const mpv_event_property &p) {
         // As with the volume, an unavailable value must not be stored as a speed of 0.
         if (p.format == MPV_FORMAT_DOUBLE) {
             s.setSpeed(numberOf(p));
         }
     }},
    {MpvReplyId::Tracks, "track-list", MPV_FORMAT_NODE,
     [](MediaState &s, const mpv_event_property &p) {
         // No format check is needed: without a node readTrackList gives an empty list, which
         // clears the tracks.
         s.setTracks(soundAndSubtitles(readTrackList(p)));
     }},
    {MpvReplyId::Chapters, "chapter-list", MPV_FORMAT_NODE,
     [](MediaState &s, const mpv_event_property &p) { s.setChapters(chaptersOf(p)); }},
};

const Observed *observedFor(std::uint64_t reply) {
    const auto it =
        std::find_if(std::begin(kObserved), std::end(kObserved),
                     [reply](const Observed &o) { return replyNumber(o.reply) == reply; });
    return it != std::end(kObserved) ? it : nullptr;
}

} // namespace

MpvMediaState::MpvMediaState(MpvEngine &engine, MediaState &state)
    : m_engine(engine)
    , m_state(state) {
    for (const Observed &observed : kObserved) {
        m_engine.observe(replyNumber(observed.reply), observed.name, observed.format);
    }
}

bool MpvMediaState::take(const mpv_event &event) {
    // The event kind is tested before the number, because loads count up from 1 as well: a command
    // reply numbered 1 is a load, not a change of position.
    if (event.event_id != MPV_EVENT_PROPERTY_CHANGE) {
        return false;
    }
    const Observed *observed = observedFor(event.reply_userdata);
    if (observed == nullptr) {
        return false;
    }
    observed->write(m_state, *static_cast<const mpv_event_property *>(event.data));
    return true;
}

void MpvMediaState::setVolume(int percent) {
    m_state.setVolume(percent);
    // Sends the number the state holds after the call rather than the argument, so both sides
    // agree even if the state adjusted it.
    m_engine.setDouble("volume", m_state.volume());
}

void MpvMediaState::setMuted(bool muted) {
    m_state.setMuted(muted);
    m_engine.setFlag("mute", muted);
}

void MpvMediaState::setSpeed(double speed) {
    m_state.setSpeed(speed);
    m_engine.setDouble("speed", speed);
}

void MpvMediaState::selectSoundTrack(std::int64_t id) {
    // A track set here stays the engine's choice past this file, but every load names its own
    // (loadOptions), so it lasts for this file only.
    m_state.setSelectedTrack(MediaTrack::Kind::Sound, id);
    // The bytes need a named owner: command() takes bare pointers, and this one must stay valid
    // until it returns.
    const QByteArray track = QByteArray::number(id);
    m_engine.command(replyNumber(MpvReplyId::None), {"set", "aid", track.constData()});
}

void MpvMediaState::selectSubtitleTrack(std::int64_t id) {
    m_state.setSelectedTrack(MediaTrack::Kind::Subtitle, id);
    // Track ids go out as text, 3 as "3"; 0 or a negative id becomes "no", which turns subtitles
    // off.
    const QByteArray track = id > 0 ? QByteArray::number(id) : QByteArrayLiteral("no");
    m_engine.command(replyNumber(MpvReplyId::None), {"set", "sid", track.constData()});
}
