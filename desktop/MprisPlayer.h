#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

class PlayerLink;

// org.mpris.MediaPlayer2.Player: what plays and the desktop's media controls. Next and Previous
// are the keys "3" and "1" typed in the player (a pause carries over to the entry they play);
// Play with nothing playing is the player's own
// play button (the selected entry, shown and named as a double-click plays it); Rate is the
// speed, from 0.5 to 2, and a Rate of 0 pauses; LoopStatus and Shuffle are the list's repeat and
// shuffle; the rest drives the media component. Every change
// of a property is announced with PropertiesChanged (the position excepted, as the interface wants;
// a jump is announced with Seeked, at the position reached).
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    MprisPlayer(QObject &object, PlayerLink &link, QString objectPath);

    QString playbackStatus() const;
    static constexpr double MinimumRate = 0.5;
    static constexpr double MaximumRate = 2.0;

    double rate() const;
    void setRate(double rate); // the speed, within the two below; 0 pauses
    // "None", "Track" or "Playlist": how a run repeats; any other word is ignored.
    QString loopStatus() const;
    void setLoopStatus(const QString &status);
    bool shuffle() const;
    void setShuffle(bool shuffle);
    double minimumRate() const { return MinimumRate; }
    double maximumRate() const { return MaximumRate; }
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const { return canPlay(); } // what can be started can be paused
    bool canSeek() const;
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause(const QDBusMessage &message);
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position);
    void OpenUri(const QString &Uri);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    QDBusObjectPath trackId() const;
    QVariantMap announced() const;
    void announceChanges();

    PlayerLink &m_link;
    QString m_objectPath;
    QVariantMap m_announced; // as last told to the bus
};
