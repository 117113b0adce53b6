/*
 * Translates between MPRIS calls on the bus and PlayerLink, which holds the playback state.
 * Getters read the link afresh and convert units: seconds to microseconds, percent to a fraction.
 * Setters and slots check or clamp what the bus sends and pass it on without announcing anything
 * themselves. News travels the other way: the link's changed signal leads to announceChanges,
 * which compares a new snapshot with the last one and sends only the differences.
 */
#include "desktop/MprisPlayer.h"

#include "base/Logging.h"
#include "desktop/PlayerLink.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMicroseconds = 1e6;

// 1.5 seconds gives 1500000. An infinite or NaN time gives 0, since llround has no defined result
// for it.
qlonglong toMicroseconds(double seconds) {
    return std::isfinite(seconds) ? std::llround(seconds * kMicroseconds) : 0;
}
} // namespace

// The first snapshot is taken in the initialiser list and reads m_link, so m_link must stay
// declared before m_announced. Starting from a full snapshot, the first change announces only what
// differs from the state at construction.
MprisPlayer::MprisPlayer(QObject &object, PlayerLink &link, QString objectPath)
    : QDBusAbstractAdaptor(&object)
    , m_link(link)
    , m_objectPath(std::move(objectPath))
    , m_announced(announced()) {
    connect(&link, &PlayerLink::changed, this, &MprisPlayer::announceChanges);
    connect(&link, &PlayerLink::seeked, this,
            [this](double seconds) { Q_EMIT Seeked(toMicroseconds(seconds)); });
}

QString MprisPlayer::playbackStatus() const {
    switch (m_link.status()) {
    case PlayerLink::Status::Playing:
        return QStringLiteral("Playing");
    case PlayerLink::Status::Paused:
        return QStringLiteral("Paused");
    case PlayerLink::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// The path carries the link's track number, so the third file put is .../Track/3, and a client's
// old path stops matching once another file is put. SetPosition relies on this.
QDBusObjectPath MprisPlayer::trackId() const {
    if (m_link.trackNumber() == 0) {
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    }
    return QDBusObjectPath(
        QStringLiteral("/io/github/varnopi/Varnopi/Track/%1").arg(m_link.trackNumber()));
}

QVariantMap MprisPlayer::metadata() const {
    QVariantMap data;
    data.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    const MediaPath path = m_link.filePath();
    // With no track the map holds the track id alone, which is then NoTrack.
    if (m_link.trackNumber() == 0 || path.isEmpty()) {
        return data;
    }
    // From the name's bytes: a name that is not UTF-8 still makes a URL that finds the file.
    data.insert(QStringLiteral("xesam:url"), path.fileUrl());
    const QString title = m_link.title();
    data.insert(QStringLiteral("xesam:title"), title.isEmpty() ? path.fileName() : title);
    // A length not yet known, or not finite, comes out as 0 and is left out rather than published
    // as an empty track.
    if (const qlonglong length = toMicroseconds(m_link.duration()); length > 0) {
        data.insert(QStringLiteral("mpris:length"), length);
    }
    return data;
}

double MprisPlayer::volume() const {
    return m_link.volume() / 100.0;
}

double MprisPlayer::rate() const {
    return m_link.speed();
}

void MprisPlayer::setRate(double rate) {
    // A rate of 0 is a pause, as the interface asks; any other sets the speed, kept within what
    // is offered.
    if (rate == 0.0) {
        Pause();
    } else if (std::isfinite(rate) && rate > 0.0) {
        // A rate of 5 becomes 2 and 0.1 becomes 0.5. Negative and NaN rates never get here and
        // leave the speed as it is.
        m_link.setSpeed(std::clamp(rate, MinimumRate, MaximumRate));
    }
}

QString MprisPlayer::loopStatus() const {
    switch (m_link.repeatMode()) {
    case RepeatMode::Track:
        return QStringLiteral("Track");
    case RepeatMode::Playlist:
        return QStringLiteral("Playlist");
    case RepeatMode::None:
        break;
    }
    return QStringLiteral("None");
}

void MprisPlayer::setLoopStatus(const QString &status) {
    if (status == QLatin1String("None")) {
        m_link.setRepeatMode(RepeatMode::None);
    } else if (status == QLatin1String("Track")) {
        m_link.setRepeatMode(RepeatMode::Track);
    } else if (status == QLatin1String("Playlist")) {
        m_link.setRepeatMode(RepeatMode::Playlist);
    }
}

bool MprisPlayer::shuffle() const {
    return m_link.shuffled();
}

void MprisPlayer::setShuffle(bool shuffle) {
    m_link.setShuffled(shuffle);
}

void MprisPlayer::setVolume(double volume) {
    // NaN would pass through clamp unchanged and has no defined rounding, so it is dropped first.
    // 0.456 becomes 46 percent, and 1.5 becomes 100.
    if (std::isfinite(volume)) {
        m_link.setVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0)));
    }
}

qlonglong MprisPlayer::position() const {
    return toMicroseconds(m_link.position());
}

bool MprisPlayer::canGoNext() const {
    return m_link.canGoNext();
}

bool MprisPlayer::canGoPrevious() const {
    return m_link.canGoPrevious();
}

bool MprisPlayer::canPlay() const {
    return m_link.canPlay();
}

bool MprisPlayer::canSeek() const {
    return m_link.canSeek();
}

void MprisPlayer::Next() {
    if (canGoNext()) {
        m_link.next();
    }
}

void MprisPlayer::Previous() {
    if (canGoPrevious()) {
        m_link.previous();
    }
}

void MprisPlayer::Pause() {
    if (canPause()) {
        m_link.pause();
    }
}

void MprisPlayer::PlayPause(const QDBusMessage &message) {
    // With nothing to start the interface wants an error, not silence.
    if (!canPause()) {
        // Marks the reply as handled here; otherwise QtDBus would also send its own empty success
        // reply after the error.
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(
            QDBusError::NotSupported, QStringLiteral("再生する項目が選ばれていません")));
        return;
    }
    m_link.playPause();
}

void MprisPlayer::Stop() {
    m_link.stop();
}

void MprisPlayer::Play() {
    if (canPlay()) {
        m_link.play();
    }
}

void MprisPlayer::Seek(qlonglong Offset) {
    if (!canSeek()) {
        return;
    }
    // Offset is relative and may be negative: from 10 seconds, -15000000 gives -5, which the last
    // line raises to 0, the start of the file.
    const double target = m_link.position() + static_cast<double>(Offset) / kMicroseconds;
    // Beyond the end is the end: the next entry of a run, or the end of the playback.
    if (target > m_link.duration()) {
        m_link.endFile();
        return;
    }
    m_link.seek(std::max(target, 0.0));
}

// Position is absolute, and past the end it is ignored, where Seek would end the file. The limit
// is rounded as mpris:length is, so a client may send exactly the published length: 90500000 for a
// file of 90.5 seconds.
void MprisPlayer::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position) {
    // A position meant for a track that is no longer playing is ignored ("stale"), as is one
    // outside the track.
    if (!canSeek() || TrackId != trackId() || Position < 0 ||
        Position > toMicroseconds(m_link.duration())) {
        return;
    }
    m_link.seek(static_cast<double>(Position) / kMicroseconds);
}

void MprisPlayer::OpenUri(const QString &Uri) {
    m_link.open(Uri);
}

// The keys must be the D-Bus property names, as announceChanges sends them unaltered. Position is
// left out, or every comparison during playback would find a change.
QVariantMap MprisPlayer::announced() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Shuffle"), shuffle()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

void MprisPlayer::announceChanges() {
    const QVariantMap now = announced();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // Metadata is compared as one value: a new title alone sends the whole map again.
        if (m_announced.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    // The link signals changed freely, often with nothing new for the bus; keeping the snapshot
    // lets such repeats end here without a message.
    m_announced = now;
    if (changed.isEmpty()) {
        return;
    }
    qCDebug(lcDesktop) << "announced" << changed.keys()
                       << changed.value(QStringLiteral("PlaybackStatus")).toString();
    QDBusMessage signal =
        QDBusMessage::createSignal(m_objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and the names of invalidated properties.
    // The last is empty because each change goes out with its value.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}
