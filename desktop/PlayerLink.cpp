#include "desktop/PlayerLink.h"

#include "base/PlayerCodes.h"
#include "component/MediaComponent.h"
#include "desktop/OpenAddresses.h"
#include "player/Form2.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "sequencing/PlaybackSequencer.h"

#include <QEvent>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

PlayerLink::PlayerLink(Form1 &form1, QObject *parent)
    : QObject(parent)
    , m_form1(form1) {
    // Where the selection stands decides what "1" and "3" would play.
    const QAbstractItemModel *entries = form1.List1->model();
    connect(form1.List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlayerLink::changed);
    connect(entries, &QAbstractItemModel::rowsInserted, this, &PlayerLink::changed);
    connect(entries, &QAbstractItemModel::rowsRemoved, this, &PlayerLink::changed);
    connect(entries, &QAbstractItemModel::rowsMoved, this, &PlayerLink::changed);
    connect(&form1, &Form1::modesChanged, this, &PlayerLink::changed);
    connect(entries, &QAbstractItemModel::modelReset, this, &PlayerLink::changed);
    if (form1.hasPlayer()) {
        follow(form1.player().ActiveMovie1());
    }
    connect(&form1, &Form1::playerMade, this,
            [this](Form2 &player) { follow(player.ActiveMovie1()); });
}

void PlayerLink::follow(MediaComponent &component) {
    if (const std::optional<int> level = std::exchange(m_pendingVolume, std::nullopt)) {
        component.setVolume(*level);
    }
    if (const std::optional<double> speed = std::exchange(m_pendingSpeed, std::nullopt)) {
        component.setSpeed(*speed);
    }
    m_delivered = component.reportedState();
    // Connected after the player window: its handlers have run (and armed or disarmed the keys,
    // and put the next entry of a run) when these do.
    connect(&component, &MediaComponent::StateChange, this, &PlayerLink::stateChanged);
    connect(&component, &MediaComponent::KeyPress, this, &PlayerLink::changed);
    connect(&component, &MediaComponent::mediaChanged, this, &PlayerLink::changed);
    const MediaState &state = component.state();
    connect(&state, &MediaState::volumeChanged, this, &PlayerLink::changed);
    connect(&state, &MediaState::speedChanged, this, &PlayerLink::changed);
    connect(&state, &MediaState::mutedChanged, this, &PlayerLink::changed);
    connect(&state, &MediaState::durationChanged, this, &PlayerLink::changed);
    connect(&state, &MediaState::seekableChanged, this, &PlayerLink::changed);
    connect(&state, &MediaState::titleChanged, this, &PlayerLink::changed);
    connect(&component, &MediaComponent::seeked, this, &PlayerLink::seeked);
    // Whether the picture can be seen at all.
    component.window()->installEventFilter(this);
    Q_EMIT changed();
}

void PlayerLink::stateChanged(std::int32_t /*oldState*/, std::int32_t newState) {
    m_delivered = newState;
    Q_EMIT changed();
}

bool PlayerLink::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        Q_EMIT changed();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

MediaComponent *PlayerLink::component() const {
    return m_form1.hasPlayer() ? &m_form1.player().ActiveMovie1() : nullptr;
}

PlayerLink::Status PlayerLink::status() const {
    const MediaComponent *media = component();
    if (media == nullptr) {
        return Status::Stopped;
    }
    switch (m_delivered) {
    case MediaComponent::Running:
        return Status::Playing;
    case MediaComponent::Paused:
        return Status::Paused;
    default:
        // A file put and starting (the next entry of a run, or a play just asked for) whose
        // report of running is still on its way.
        return media->isActive() ? Status::Playing : Status::Stopped;
    }
}

bool PlayerLink::showsPicture() const {
    if (status() != Status::Playing || !component()->hasMovingPicture()) {
        return false;
    }
    const QWidget *window = component()->window();
    return window->isVisible() && !window->isMinimized();
}

int PlayerLink::trackNumber() const {
    const MediaComponent *media = component();
    return media != nullptr ? media->filesPut() : 0;
}

MediaPath PlayerLink::filePath() const {
    const MediaComponent *media = component();
    return media != nullptr ? media->fileName() : MediaPath();
}

QString PlayerLink::title() const {
    const MediaComponent *media = component();
    return media != nullptr ? media->state().title() : QString();
}

double PlayerLink::position() const {
    const MediaComponent *media = component();
    // Not before the windows were told the file runs: the engine's word may still be the last
    // file's.
    return media != nullptr && m_delivered != MediaComponent::Stopped ? media->state().position()
                                                                      : 0.0;
}

double PlayerLink::duration() const {
    const MediaComponent *media = component();
    return media != nullptr ? media->state().duration() : 0.0;
}

double PlayerLink::speed() const {
    const MediaComponent *media = component();
    return media != nullptr ? media->state().speed() : m_pendingSpeed.value_or(1.0);
}

int PlayerLink::volume() const {
    const MediaComponent *media = component();
    return media != nullptr ? media->state().volume() : m_pendingVolume.value_or(100);
}

bool PlayerLink::canGoNext() const {
    return keyWouldPlay(NavigationKey::Next);
}

bool PlayerLink::canGoPrevious() const {
    return keyWouldPlay(NavigationKey::Previous);
}

bool PlayerLink::keyWouldPlay(std::int16_t KeyAscii) const {
    // Stopped stays stopped: the keys stay armed after an end, but the desktop's Next must not
    // start a playback.
    return status() != Status::Stopped && m_form1.player().sequencer().wouldPlay(KeyAscii);
}

bool PlayerLink::canPlay() const {
    return status() != Status::Stopped || m_form1.selectedPosition() >= 0;
}

bool PlayerLink::canSeek() const {
    const MediaComponent *media = component();
    // From the position the windows were told of, like position().
    return media != nullptr && m_delivered != MediaComponent::Stopped && media->canSeek();
}

RepeatMode PlayerLink::repeatMode() const {
    return m_form1.repeatMode();
}

bool PlayerLink::shuffled() const {
    return m_form1.shuffled();
}

void PlayerLink::setRepeatMode(RepeatMode mode) {
    m_form1.setRepeatMode(mode);
}

void PlayerLink::setShuffled(bool shuffled) {
    m_form1.setShuffled(shuffled);
}

void PlayerLink::raise() {
    m_form1.showNormal();
    m_form1.raise();
    m_form1.activateWindow();
}

void PlayerLink::open(const QString &address) {
    openAddresses(m_form1, {address});
}

void PlayerLink::quit() {
    m_form1.close(); // as the user closing the playlist window
}

void PlayerLink::next() {
    typeKey(NavigationKey::Next);
}

void PlayerLink::previous() {
    typeKey(NavigationKey::Previous);
}

void PlayerLink::typeKey(std::int16_t KeyAscii) {
    // Before any key could be armed there is no player window, and nothing to do.
    if (!m_form1.hasPlayer()) {
        return;
    }
    // Paused stays paused: the entry the key plays starts paused.
    MediaComponent &media = m_form1.player().ActiveMovie1();
    media.setStartPaused(status() == Status::Paused);
    m_form1.player().typeKey(KeyAscii);
    media.setStartPaused(false);
    Q_EMIT changed();
}

void PlayerLink::play() {
    // The player's own play control: a start goes to the playlist window, which makes the
    // player window if there is none yet.
    m_form1.player().ActiveMovie1().requestPlay();
}

void PlayerLink::pause() {
    if (MediaComponent *media = component()) {
        media->pause();
    }
}

void PlayerLink::playPause() {
    m_form1.player().ActiveMovie1().togglePlayback();
}

void PlayerLink::stop() {
    // What "停止" and the player's close box do: the playback and any run end, the list is
    // unlocked, even for a file still loading (which reports no end of its own).
    if (status() != Status::Stopped || m_form1.runOpen()) {
        m_form1.stopRun();
    }
}

void PlayerLink::seek(double seconds) {
    if (canSeek()) {
        component()->seek(std::clamp(seconds, 0.0, component()->state().duration()));
    }
}

void PlayerLink::endFile() {
    // A stop of the component itself, not "停止": reported as the end of the file, which the
    // player window sequences like any other end.
    if (canSeek()) {
        component()->stop();
    }
}

void PlayerLink::setVolume(int percent) {
    if (MediaComponent *media = component()) {
        media->setVolume(percent);
        return;
    }
    // Kept for the player: the engine starts with it, as it would have after a turn of the knob.
    m_pendingVolume = std::clamp(percent, 0, 100);
    Q_EMIT changed();
}

void PlayerLink::setSpeed(double speed) {
    if (MediaComponent *media = component()) {
        media->setSpeed(speed);
        return;
    }
    m_pendingSpeed = speed; // as the volume: the player starts with it
    Q_EMIT changed();
}
