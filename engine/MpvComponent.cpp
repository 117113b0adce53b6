#include "engine/MpvComponent.h"

#include "base/FatalError.h"
#include "base/Logging.h"
#include "component/ComponentLayout.h"
#include "component/ControlBar.h"
#include "component/FullScreenOverlay.h"
#include "component/FullScreenSwitch.h"
#include "component/MediaFileCheck.h"
#include "component/PlayerKeys.h"
#include "component/VolumeControl.h"
#include "engine/FileOptions.h"
#include "engine/MpvEngine.h"
#include "engine/MpvReplies.h"
#include "engine/MpvReplyId.h"
#include "engine/VideoView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {
constexpr std::uint64_t kTrackListReply = replyNumber(MpvReplyId::SideSubtitles);
constexpr std::uint64_t kSeekReached = replyNumber(MpvReplyId::SeekReached);
} // namespace

MpvComponent::MpvComponent(QWidget *parent)
    : MediaComponent(parent)
    , m_engine(std::make_unique<MpvEngine>())
    , m_tracker(trackerHooks())
    , m_turn(*m_engine)
    , m_message(new QLabel(this))
    , m_bar(new ControlBar(this))
    , m_overlay(new FullScreenOverlay(*this, *m_bar))
    , m_fullScreen(new FullScreenSwitch(*this, *m_overlay,
                                        {
                                            .normalSize = [this] { return sizeHint(); },
                                            .relayout = [this] { m_layout->place(); },
                                        }))
    , m_media(*m_engine, state()) {
    // The component takes the keys; nothing inside it does.
    setFocusPolicy(Qt::StrongFocus);

    auto view = std::make_unique<VideoView>(*m_engine);
    m_video = view.get();
    QWidget *videoBox = VideoView::host(std::move(view), this);
    m_layout = std::make_unique<ComponentLayout>(*this, *m_message, *m_bar, *m_overlay,
                                                 *m_fullScreen, *videoBox);
    m_bar->raise();

    m_engine->setEventHandler([this](const mpv_event &event) { onEngineEvent(event); });

    connect(m_video, &VideoView::frameDrawn, this, &MpvComponent::frameDrawn);
    connectBar();

    resize(sizeHint());
    m_layout->place();
}

PlaybackTracker::Hooks MpvComponent::trackerHooks() {
    return {
        .readDisplaySize = [this](PlaybackTracker::EntryId entry) { readDisplaySize(entry); },
        .failed = [this](int error) { onLoadFailed(error); },
        .report = [this](std::int32_t oldState,
                         std::int32_t newState) { queueReport(oldState, newState); },
        .clearQueued =
            [this] {
                qCDebug(lcPlayback) << "clear the queued entry";
                m_engine->command(0, {"playlist-clear"});
            },
        .queue = [this](PlaybackTracker::Token token,
                        const MediaPath &path) { queueFile(token, path); },
    };
}

void MpvComponent::connectBar() {
    // The bar shows what the engine reports and tells what the viewer asks for.
    m_bar->follow(state());
    connect(m_bar, &ControlBar::playPauseClicked, this, &MpvComponent::togglePlayback);
    connect(m_bar, &ControlBar::stopClicked, this, &MpvComponent::stop);
    connect(m_bar, &ControlBar::seekRequested, this, &MpvComponent::seek);
    connect(&m_bar->volume(), &VolumeControl::levelRequested, this, &MpvComponent::setVolume);
    connect(&m_bar->volume(), &VolumeControl::muteRequested, this, &MpvComponent::setMuted);
    connect(m_bar, &ControlBar::soundTrackChosen, this, &MpvComponent::selectSoundTrack);
    connect(m_bar, &ControlBar::subtitleTrackChosen, this, &MpvComponent::selectSubtitleTrack);
    connect(m_bar, &ControlBar::speedChosen, this, &MpvComponent::setSpeed);
}

MpvComponent::~MpvComponent() {
    // The full-screen switch watches the window and calls back into the layout, a member that
    // goes before the children do: it goes first.
    delete std::exchange(m_fullScreen, nullptr);
    // Reports still queued die with this object; nothing new may be produced from here on.
    m_engine->setEventHandler({});
    // The reverse order aborts inside the engine.
    m_video->releaseRenderContext();
    m_engine.reset();
}

void MpvComponent::setFileName(const MediaPath &path) {
    if (path.isEmpty()) {
        return;
    }
    m_lastFile = path;
    m_sizeRead.reset();
    m_seekPending = false;
    m_pausedAtStart = m_startPaused;
    ++m_filesPut;
    // From the event loop, as every event: the desktop reads the new track after this call.
    QMetaObject::invokeMethod(this, &MpvComponent::mediaChanged, Qt::QueuedConnection);

    if (const QString problem = mediaFileProblem(path); !problem.isEmpty()) {
        qCWarning(lcPlayback).noquote() << "cannot play" << path.text() << "-" << problem;
        m_layout->showUnplayable(path, problem);
        if (m_tracker.engineInUse()) {
            // Neither the file it replaces nor an appended one may play on.
            m_engine->command(0, {"stop"});
        }
        m_tracker.rejectFile();
        return;
    }
    if (adopt(path)) {
        return;
    }
    load(path);
}

void MpvComponent::setUpcomingFileName(const MediaPath &path) {
    // A file the component would refuse is refused when it is put, with its reason.
    m_tracker.setUpcoming(mediaFileProblem(path).isEmpty() ? path : MediaPath());
}

void MpvComponent::prepareFirstPicture() {
    // Only ahead of the first file: afterwards the video chain is set up, and a load would
    // replace what plays.
    if (m_lastFile.isEmpty() && !m_tracker.engineInUse() && m_rehearsal.begin()) {
        qCDebug(lcPlayback) << "rehearse the first picture";
        m_video->drawNextFrameHidden(true);
        m_engine->command(PictureRehearsal::ReplyId, {"loadfile", PictureRehearsal::url().data()});
    }
}

void MpvComponent::setFullScreenMode(bool on) {
    m_fullScreen->setWanted(on);
}

bool MpvComponent::holdsFullScreen() const {
    return m_fullScreen->isOn();
}

void MpvComponent::pause() {
    if (m_tracker.pause()) {
        m_engine->setFlag("pause", true);
    }
}

void MpvComponent::run() {
    // Only a resume: a file played again after a stop or its end would play outside the
    // program's sequence, unannounced, perhaps behind a hidden window.
    if (m_tracker.resume()) {
        m_engine->setFlag("pause", false);
    }
    enterFullScreenIfWanted();
}

void MpvComponent::stop() {
    qCDebug(lcPlayback) << "stop";
    m_sizeRead.reset();
    m_seekPending = false;
    m_pausedAtStart = false;
    if (m_tracker.stop()) {
        m_engine->command(0, {"stop"});
    }
}

void MpvComponent::load(const MediaPath &path) {
    m_loadingFile = path;
    // The engine's pause is global and would carry over to the new file.
    m_engine->setFlag("pause", m_pausedAtStart);
    const PlaybackTracker::Token token = m_tracker.beginLoad();
    qCDebug(lcPlayback).noquote() << "load" << path.text();
    // No frame of the new file at the old file's size: shown once the window has fitted itself
    // to the report of running.
    m_video->holdFrames(true);
    const QByteArray options = fileOptions(path);
    m_engine->command(token,
                      {"loadfile", path.native().constData(), "replace", options.constData()});
    m_video->drawNextFrameHidden(false); // the file's own first frame is for the screen
}

bool MpvComponent::adopt(const MediaPath &path) {
    // Set first: the adoption may at once report that the engine could not play it.
    const MediaPath previous = std::exchange(m_loadingFile, path);
    if (!m_tracker.adoptQueued(path)) {
        m_loadingFile = previous;
        return false;
    }
    qCDebug(lcPlayback).noquote() << "adopt the queued" << path.text();
    // As for a load: the engine's pause is global.
    m_engine->setFlag("pause", m_pausedAtStart);
    return true;
}

void MpvComponent::queueFile(PlaybackTracker::Token token, const MediaPath &path) {
    qCDebug(lcPlayback).noquote() << "queue" << path.text();
    const QByteArray options = fileOptions(path);
    m_engine->command(token,
                      {"loadfile", path.native().constData(), "append", options.constData()});
}

bool MpvComponent::canSeek() const {
    return m_tracker.isActive() && m_tracker.reportedState() != Stopped && state().isSeekable() &&
           state().duration() > 0.0;
}

void MpvComponent::seek(double seconds) {
    if (!canSeek()) {
        return;
    }
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    m_engine->command(0, {"seek", target.constData(), "absolute"});
    // Told once the engine has got there: where it lands is not always where it was asked to.
    m_seekPending = true;
}

void MpvComponent::onSeekReached(const mpv_event &event) {
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    if (event.error >= 0 && property->format == MPV_FORMAT_DOUBLE && m_tracker.isActive()) {
        Q_EMIT seeked(*static_cast<const double *>(property->data));
    }
}

void MpvComponent::onEngineEvent(const mpv_event &event) {
    if (m_turn.take(event)) {
        return; // the engine waits for it at each file, before the file's picture
    }
    if (m_rehearsal.claim(event)) {
        return; // the load of a file turns the hidden draw off, should it not have been used
    }
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
        onCommandReply(event);
        break;
    case MPV_EVENT_START_FILE:
        // As for a load: also where the engine moves on to a queued file by itself.
        m_video->holdFrames(true);
        m_tracker.fileStarted(
            static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        m_tracker.fileEnded(end->playlist_entry_id, endReasonOf(end->reason), end->error);
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        m_tracker.playbackRestarted();
        if (std::exchange(m_seekPending, false)) {
            m_engine->getDouble(kSeekReached, "time-pos");
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        // Subtitles beside the file are shown only where the file itself shows none.
        m_engine->getNode(kTrackListReply, "track-list");
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == kSeekReached) {
            onSeekReached(event);
        } else if (event.reply_userdata != kTrackListReply) {
            onSizeReply(event);
        } else if (const std::optional<std::int64_t> id = sideSubtitleToShow(event)) {
            m_engine->command(0, {"set", "sid", QByteArray::number(*id).constData()});
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        m_media.take(event);
        break;
    default:
        break;
    }
}

void MpvComponent::onCommandReply(const mpv_event &event) {
    if (event.reply_userdata == 0) {
        return; // stop, seek: nothing depends on their outcome
    }
    if (event.error < 0) {
        qCDebug(lcEngine) << "load" << event.reply_userdata
                          << "failed:" << mpv_error_string(event.error);
        m_tracker.loadFailed(event.reply_userdata, event.error);
        return;
    }
    const auto *reply = static_cast<const mpv_event_command *>(event.data);
    const std::optional<std::int64_t> entry = playlistEntryIdOf(reply->result);
    if (!entry) {
        reportFatalError(QStringLiteral("メディアエンジンが再生項目の番号を返しませんでした"));
    }
    m_tracker.loadReplied(event.reply_userdata, *entry);
}

void MpvComponent::readDisplaySize(PlaybackTracker::EntryId entry) {
    // Read once, when playback starts: the video parameters come and go piecemeal around
    // each end of file, and following them makes the window flicker.
    m_sizeRead.emplace(entry);
    m_engine->getInt64(m_sizeRead->replyId(), DisplaySizeRead::properties[0]);
    m_engine->getInt64(m_sizeRead->replyId(), DisplaySizeRead::properties[1]);
    m_engine->getFlag(m_sizeRead->replyId(), DisplaySizeRead::properties[2]);
}

void MpvComponent::onSizeReply(const mpv_event &event) {
    if (!m_sizeRead || !m_sizeRead->answers(event) || !m_sizeRead->take(event)) {
        return;
    }
    const DisplaySizeRead read = *std::exchange(m_sizeRead, std::nullopt);
    applyDisplaySize(read.size(), read.still()); // before the report of 2: the window fits
    m_tracker.sizeKnown(read.entry());           // which also queues the next file behind it
    if (std::exchange(m_pausedAtStart, false)) {
        pause(); // reported as started, then paused: the keys are armed as for any start
    }
    enterFullScreenIfWanted();
}

void MpvComponent::onLoadFailed(int error) {
    qCWarning(lcPlayback).noquote()
        << "cannot play" << m_loadingFile.text() << "-" << mpv_error_string(error);
    m_layout->showUnplayable(m_loadingFile, unplayableReason(error));
    // Should the engine have expanded the file into other entries anyway, none may play.
    m_engine->command(0, {"stop"});
}

void MpvComponent::queueReport(std::int32_t oldState, std::int32_t newState) {
    qCDebug(lcPlayback).noquote() << "state" << oldState << "->" << newState;
    m_bar->setPaused(newState != Running);
    // One queued path for all reports: their order is kept, and none is delivered inside a
    // call from the window.
    QMetaObject::invokeMethod(
        this,
        [this, oldState, newState] {
            const QPointer<MpvComponent> alive(this);
            Q_EMIT StateChange(oldState, newState);
            if (alive && newState == Running) {
                m_video->holdFrames(false); // the window has fitted itself by now
            }
            // Whoever handles the end puts the next file from the handler. If nothing was put,
            // the engine must not go on to the entry appended behind the file that ended.
            if (alive && newState == Stopped && m_tracker.releaseUnadopted()) {
                qCDebug(lcPlayback) << "stop: nothing put after the end";
                m_engine->command(0, {"stop"});
            }
        },
        Qt::QueuedConnection);
}

void MpvComponent::applyDisplaySize(std::optional<QSize> display, bool still) {
    m_layout->hideMessage();
    m_overlay->setSoundOnlyName(display ? QString() : m_loadingFile.fileName());
    qCDebug(lcPlayback) << "picture" << display.value_or(QSize()) << "still" << still;
    if (m_hasVideo != display.has_value() || m_stillPicture != still) {
        m_hasVideo = display.has_value();
        m_stillPicture = still;
        Q_EMIT mediaChanged();
    }
    m_layout->fitPicture(display);
}

QSize MpvComponent::sizeHint() const {
    return m_layout->naturalSize();
}

void MpvComponent::resizeEvent(QResizeEvent *event) {
    MediaComponent::resizeEvent(event);
    m_layout->place();
}

void MpvComponent::keyPressEvent(QKeyEvent *event) {
    if (m_fullScreen->isOn() && event->key() == Qt::Key_Escape) {
        setFullScreenMode(false); // back to the window, and nothing else
        event->accept();
        return;
    }
    // The desktop's menu keys open the bar's menu of sound, subtitles and speed; they type
    // nothing.
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        if (m_fullScreen->isOn()) {
            m_overlay->wake();
        }
        // From the event loop: the menu runs a loop of its own until it closes.
        QMetaObject::invokeMethod(m_bar, &ControlBar::openMenu, Qt::QueuedConnection);
        return;
    }
    // The component's own keys act first; the characters still reach the program below, so a
    // Space or an "m" is reported as it always was.
    const bool acted = actOnPlayerKey(*event, *this);
    const QString text = event->text();
    if (text.isEmpty()) {
        if (acted) {
            event->accept();
        } else {
            MediaComponent::keyPressEvent(event);
        }
        return;
    }
    event->accept();
    for (const QChar unit : text) {
        Q_EMIT KeyPress(static_cast<std::int16_t>(unit.unicode()));
    }
}

void MpvComponent::wheelEvent(QWheelEvent *event) {
    // Over the picture and the bar's free space; the seek slider keeps the wheel for itself.
    m_wheelAngle += event->angleDelta().y();
    const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) {
        setVolume(state().volume() + notches * kPlayerVolumeStep);
    }
    event->accept();
}

void MpvComponent::enterFullScreenIfWanted() {
    if (m_tracker.isActive()) {
        m_fullScreen->enterIfWanted();
    }
}

std::optional<double> MpvComponent::engineDouble(const char *property) const {
    return m_engine->doubleNow(property);
}

std::optional<bool> MpvComponent::engineFlag(const char *property) const {
    return m_engine->flagNow(property);
}
