/*
 * Keeps the last known values of the playback and sends a signal when one of them really changes.
 * The simple setters go through change(); the two lists compare and store by themselves, as their
 * signals carry no value. Readers therefore get no signal for a repeated report.
 */
#include "component/MediaState.h"

#include <QLocale>

#include <algorithm>

namespace {

// Sets the field and tells of it when the value is new.
template <typename T, typename Signal>
void change(MediaState &state, T &field, const T &value, Signal signal) {
    if (field == value) {
        return;
    }
    // Stored before the signal goes out, so a slot that reads the state back finds the new value.
    field = value;
    Q_EMIT(state.*signal)(value);
}

// Two-letter and three-letter codes are both understood, so "ja" and "jpn" give the same name. A
// code the toolkit does not know is shown as it is.
QString languageName(const QString &code) {
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::AnyLanguageCode);
    if (language == QLocale::AnyLanguage || language == QLocale::C) {
        return code;
    }
    // The toolkit names English after a country ("American English"): the language is meant.
    if (language == QLocale::English) {
        return QStringLiteral("English");
    }
    const QString name = QLocale(language).nativeLanguageName();
    return name.isEmpty() ? code : name;
}

} // namespace

// Keeps the order of m_tracks, which stepping to the next track by key relies on.
QList<MediaTrack> MediaState::tracks(MediaTrack::Kind kind) const {
    QList<MediaTrack> ofKind;
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(ofKind),
                 [kind](const MediaTrack &track) { return track.kind == kind; });
    return ofKind;
}

std::int64_t MediaState::selectedTrack(MediaTrack::Kind kind) const {
    const auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [kind](const MediaTrack &t) {
        return t.kind == kind && t.selected;
    });
    return it != m_tracks.end() ? it->id : 0;
}

// Counts on chapters sorted by start, as the loop ends at the first later one. With starts 0, 60
// and 120, second 75 gives 1 and second 60 gives 1 as well.
int MediaState::chapterAt(double seconds) const {
    int at = -1;
    for (int i = 0; i < m_chapters.size() && m_chapters.at(i).time <= seconds; ++i) {
        at = i;
    }
    return at;
}

void MediaState::setPosition(double seconds) {
    change(*this, m_position, seconds, &MediaState::positionChanged);
}

void MediaState::setDuration(double seconds) {
    change(*this, m_duration, seconds, &MediaState::durationChanged);
}

void MediaState::setSeekable(bool seekable) {
    change(*this, m_seekable, seekable, &MediaState::seekableChanged);
}

void MediaState::setTitle(const QString &title) {
    change(*this, m_title, title, &MediaState::titleChanged);
}

void MediaState::setVolume(int percent) {
    // Clamped before the comparison: 105 while the volume is 100 changes nothing and sends
    // nothing.
    change(*this, m_volume, std::clamp(percent, 0, 100), &MediaState::volumeChanged);
}

void MediaState::setMuted(bool muted) {
    change(*this, m_muted, muted, &MediaState::mutedChanged);
}

void MediaState::setSpeed(double speed) {
    change(*this, m_speed, speed, &MediaState::speedChanged);
}

void MediaState::setTracks(const QList<MediaTrack> &tracks) {
    if (m_tracks != tracks) {
        m_tracks = tracks;
        Q_EMIT tracksChanged();
    }
}

// Edits a copy and hands it to setTracks(), so tracksChanged is sent once, and only if a mark
// moved. An id that no track of the kind has, such as 0, clears all marks of that kind.
void MediaState::setSelectedTrack(MediaTrack::Kind kind, std::int64_t id) {
    QList<MediaTrack> tracks = m_tracks;
    for (MediaTrack &track : tracks) {
        if (track.kind == kind) {
            track.selected = track.id == id;
        }
    }
    setTracks(tracks);
}

void MediaState::setChapters(const QList<MediaChapter> &chapters) {
    if (m_chapters != chapters) {
        m_chapters = chapters;
        Q_EMIT chaptersChanged();
    }
}

// Language "en" with the title "English" gives "English" once, not twice; "en" with "Commentary"
// gives "English — Commentary". The file name counts only where the title is empty.
QString trackLabel(const MediaTrack &track) {
    QStringList parts;
    if (!track.language.isEmpty()) {
        parts.append(languageName(track.language));
    }
    if (!track.title.isEmpty() && !parts.contains(track.title)) {
        parts.append(track.title);
    } else if (track.title.isEmpty() && !track.fileName.isEmpty()) {
        parts.append(track.fileName);
    }
    if (parts.isEmpty()) {
        return QStringLiteral("#%1").arg(track.id);
    }
    return parts.join(QStringLiteral(" — "));
}
