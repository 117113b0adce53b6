#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

// One sound or subtitle track of the file playing, as the file tags it.
struct MediaTrack {
    enum class Kind { Sound, Subtitle };

    Kind kind = Kind::Sound;
    std::int64_t id = 0; // the engine's number, from 1
    QString language;    // as tagged ("jpn", "en"); empty where untagged
    QString title;
    QString fileName; // a subtitle file beside the film: its name; empty for the film's own
    bool selected = false;

    bool operator==(const MediaTrack &) const = default;
};

// A chapter of the file playing: where it starts, in seconds, and its title (maybe empty).
struct MediaChapter {
    double time = 0.0;
    QString title;

    bool operator==(const MediaChapter &) const = default;
};

// What the component plays, as the engine last told it: one field each, each with its own
// signal, sent only when the value changes. The engine's side writes it (a fake writes it
// directly); the bar and the desktop read it. The viewer's wishes go to the component instead.
class MediaState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    double position() const { return m_position; }
    double duration() const { return m_duration; } // 0: not known
    bool isSeekable() const { return m_seekable; }
    QString title() const { return m_title; } // the file's tags, or else its name
    int volume() const { return m_volume; }   // percent, 0 to 100
    bool isMuted() const { return m_muted; }
    double speed() const { return m_speed; }
    QList<MediaTrack> tracks() const { return m_tracks; }
    QList<MediaChapter> chapters() const { return m_chapters; }

    QList<MediaTrack> tracks(MediaTrack::Kind kind) const;
    // The track of that kind that plays; 0 for none.
    std::int64_t selectedTrack(MediaTrack::Kind kind) const;
    // The chapter the position lies in; -1 before the first or without chapters.
    int chapterAt(double seconds) const;

    void setPosition(double seconds);
    void setDuration(double seconds);
    void setSeekable(bool seekable);
    void setTitle(const QString &title);
    void setVolume(int percent);
    void setMuted(bool muted);
    void setSpeed(double speed);
    void setTracks(const QList<MediaTrack> &tracks);
    // Marks the track of that kind that plays (0: none), the others not.
    void setSelectedTrack(MediaTrack::Kind kind, std::int64_t id);
    void setChapters(const QList<MediaChapter> &chapters);

Q_SIGNALS:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void seekableChanged(bool seekable);
    void titleChanged(const QString &title);
    void volumeChanged(int percent);
    void mutedChanged(bool muted);
    void speedChanged(double speed);
    void tracksChanged();
    void chaptersChanged();

private:
    double m_position = 0.0;
    double m_duration = 0.0;
    bool m_seekable = false;
    QString m_title;
    int m_volume = 100;
    bool m_muted = false;
    double m_speed = 1.0;
    QList<MediaTrack> m_tracks;
    QList<MediaChapter> m_chapters;
};

// A track's name for the viewer: its language in that language, its title, or else its file
// name; its number where it has none of these.
QString trackLabel(const MediaTrack &track);
