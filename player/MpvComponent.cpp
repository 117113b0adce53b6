#include "player/MpvComponent.h"

#include "app/FatalError.h"
#include "app/Logging.h"
#include "player/ControlBar.h"
#include "player/FullScreenOverlay.h"
#include "player/FullScreenSwitch.h"
#include "player/MediaFileCheck.h"
#include "player/MpvEngine.h"
#include "player/MpvReplies.h"
#include "player/PlayerKeys.h"
#include "player/ScreenFit.h"
#include "player/VideoView.h"
#include "player/VolumeControl.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// 3990 twips at 15 twips per pixel: the bar alone, as for a sound file.
constexpr int kBarWidth = 266;

} // namespace

MpvComponent::MpvComponent(QWidget *parent)
    : MediaComponent(parent)
    , m_engine(std::make_unique<MpvEngine>())
    , m_tracker({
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
                          const QString &path) { queueFile(token, path); },
      })
    , m_message(new QLabel(this))
    , m_bar(new ControlBar(this))
    , m_overlay(new FullScreenOverlay(*this, *m_bar))
    , m_fullScreen(new FullScreenSwitch(*this, *m_overlay,
                                        {
                                            .normalSize = [this] { return m_naturalSize; },
                                            .relayout = [this] { layoutChildren(); },
                                        }))
    , m_media(*m_engine, {
                             .position = [this](double seconds) { m_bar->setPosition(seconds); },
                             .duration =
                                 [this](double seconds) {
                                     m_bar->setDuration(seconds);
                                     Q_EMIT mediaChanged();
                                 },
                             .title = [this] { Q_EMIT mediaChanged(); },
                             .volume =
                                 [this](int percent, bool muted) {
                                     m_bar->volume().setLevel(percent, muted);
                                     Q_EMIT volumeChanged();
                                 },
                         })
    , m_naturalSize(kBarWidth, ControlBar::BarHeight) {
    // The component takes the keys; nothing inside it does.
    setFocusPolicy(Qt::StrongFocus);

    auto view = std::make_unique<VideoView>(*m_engine);
    m_video = view.get();
    m_videoBox = VideoView::host(std::move(view), this);

    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMargin(6);
    m_message->setAutoFillBackground(true);
    m_message->setFocusPolicy(Qt::NoFocus);
    m_message->hide();
    m_bar->raise();

    m_engine->setEventHandler([this](const mpv_event &event) { onEngineEvent(event); });

    connect(m_video, &VideoView::frameDrawn, this, &MpvComponent::frameDrawn);
    connect(m_bar, &ControlBar::playPauseClicked, this, [this] {
        if (m_tracker.reportedState() == Running) {
            pause();
        } else {
            run();
        }
    });
    connect(m_bar, &ControlBar::stopClicked, this, &MpvComponent::stop);
    connect(m_bar, &ControlBar::seekRequested, this, &MpvComponent::seek);
    connect(&m_bar->volume(), &VolumeControl::levelRequested, this, &MpvComponent::setVolume);
    connect(&m_bar->volume(), &VolumeControl::muteRequested, this, &MpvComponent::setMuted);

    resize(m_naturalSize);
    layoutChildren();
}

MpvComponent::~MpvComponent() {
    // Reports still queued die with this object; nothing new may be produced from here on.
    m_engine->setEventHandler({});
    // The reverse order aborts inside the engine.
    m_video->releaseRenderContext();
    m_engine.reset();
}

void MpvComponent::setFileName(const QString &path) {
    if (path.isEmpty()) {
        return;
    }
    m_lastFile = path;
    m_sizeRead.reset();

    if (const QString problem = mediaFileProblem(path); !problem.isEmpty()) {
        qCWarning(lcPlayback).noquote() << "cannot play" << path << "-" << problem;
        showUnplayable(path, problem);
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

void MpvComponent::setUpcomingFileName(const QString &path) {
    // A file the component would refuse is refused when it is put, with its reason.
    m_tracker.setUpcoming(mediaFileProblem(path).isEmpty() ? path : QString());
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

void MpvComponent::pause() {
    if (m_tracker.pause()) {
        m_engine->setFlag("pause", true);
    }
}

void MpvComponent::run() {
    if (m_tracker.resume()) {
        m_engine->setFlag("pause", false);
    } else if (!m_tracker.isActive() && !m_lastFile.isEmpty()) {
        setFileName(m_lastFile); // after a stop or the end: from the start
    }
    enterFullScreenIfWanted();
}

void MpvComponent::stop() {
    qCDebug(lcPlayback) << "stop";
    m_sizeRead.reset();
    if (m_tracker.stop()) {
        m_engine->command(0, {"stop"});
    }
}

void MpvComponent::load(const QString &path) {
    m_loadingFile = path;
    // The engine's pause is global and would carry over to the new file.
    m_engine->setFlag("pause", false);
    const PlaybackTracker::Token token = m_tracker.beginLoad();
    qCDebug(lcPlayback).noquote() << "load" << path;
    // No frame of the new file at the old file's size: shown once the window has fitted itself
    // to the report of running.
    m_video->holdFrames(true);
    const QByteArray native = QFile::encodeName(path);
    m_engine->command(token, {"loadfile", native.constData(), "replace"});
    m_video->drawNextFrameHidden(false); // the file's own first frame is for the screen
}

bool MpvComponent::adopt(const QString &path) {
    // Set first: the adoption may at once report that the engine could not play it.
    const QString previous = std::exchange(m_loadingFile, path);
    if (!m_tracker.adoptQueued(path)) {
        m_loadingFile = previous;
        return false;
    }
    qCDebug(lcPlayback).noquote() << "adopt the queued" << path;
    // As for a load: the engine's pause is global.
    m_engine->setFlag("pause", false);
    return true;
}

void MpvComponent::queueFile(PlaybackTracker::Token token, const QString &path) {
    qCDebug(lcPlayback).noquote() << "queue" << path;
    const QByteArray native = QFile::encodeName(path);
    m_engine->command(token, {"loadfile", native.constData(), "append"});
}

void MpvComponent::seek(double seconds) {
    if (m_tracker.isActive()) {
        const QByteArray target = QByteArray::number(seconds, 'f', 3);
        m_engine->command(0, {"seek", target.constData(), "absolute"});
        Q_EMIT seeked(seconds);
    }
}

void MpvComponent::setVolume(int percent) {
    m_media.setVolume(percent);
}

void MpvComponent::setMuted(bool muted) {
    m_media.setMuted(muted);
}

void MpvComponent::onEngineEvent(const mpv_event &event) {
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
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        onSizeReply(event);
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
    m_engine->getInt64(m_sizeRead->replyId(), "dwidth");
    m_engine->getInt64(m_sizeRead->replyId(), "dheight");
}

void MpvComponent::onSizeReply(const mpv_event &event) {
    if (!m_sizeRead || !m_sizeRead->answers(event) || !m_sizeRead->take(event)) {
        return;
    }
    const DisplaySizeRead read = *std::exchange(m_sizeRead, std::nullopt);
    applyDisplaySize(read.size());     // before the report of 2: the window fits to it
    m_tracker.sizeKnown(read.entry()); // which also queues the next file behind it
    enterFullScreenIfWanted();
}

void MpvComponent::onLoadFailed(int error) {
    qCWarning(lcPlayback).noquote()
        << "cannot play" << m_loadingFile << "-" << mpv_error_string(error);
    showUnplayable(m_loadingFile, unplayableReason(error));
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

void MpvComponent::showUnplayable(const QString &path, const QString &reason) {
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) {
        name = path;
    }
    const int textWidth = kBarWidth - 2 * m_message->margin();
    name = m_message->fontMetrics().elidedText(name, Qt::ElideMiddle, textWidth);
    m_message->setText(QStringLiteral("再生できません\n%1\n%2").arg(name, reason));
    m_message->setToolTip(path);
    m_message->show();
    m_message->raise();
    setNaturalSize(QSize(kBarWidth, m_message->sizeHint().height() + ControlBar::BarHeight));
}

void MpvComponent::applyDisplaySize(std::optional<QSize> display) {
    m_message->hide();
    m_overlay->setSoundOnlyName(display ? QString() : QFileInfo(m_loadingFile).fileName());
    if (m_hasVideo != display.has_value()) {
        m_hasVideo = display.has_value();
        Q_EMIT mediaChanged();
    }
    if (display) {
        setNaturalSize(fitToScreen(*display) + QSize(0, ControlBar::BarHeight));
    } else {
        setNaturalSize(QSize(kBarWidth, ControlBar::BarHeight));
    }
}

QSize MpvComponent::fitToScreen(QSize display) const {
    const QScreen *where = screen();
    if (where == nullptr) {
        return display;
    }
    const QWidget *top = window();
    return fitPictureToScreen(display, where->availableGeometry(),
                              top->frameGeometry().size() - top->geometry().size(),
                              ControlBar::BarHeight);
}

void MpvComponent::setNaturalSize(QSize size) {
    m_naturalSize = size;
    updateGeometry();
    if (!m_fullScreen->isOn()) {
        resize(size);
    }
    layoutChildren();
}

void MpvComponent::layoutChildren() {
    // In full screen the bar comes and goes over the picture, in a window of its own; the
    // picture keeps the whole area either way.
    const bool fullScreen = m_fullScreen->isOn();
    const int barTop = fullScreen ? height() : std::max(0, height() - ControlBar::BarHeight);
    if (!fullScreen) {
        m_bar->setGeometry(0, barTop, width(), ControlBar::BarHeight);
        m_bar->show();
    }
    m_overlay->layout();
    const QRect above(0, 0, width(), barTop);
    m_message->setGeometry(above.isEmpty() ? rect() : above);
    // The video's native window is drawn over every sibling it overlaps: it shows only where it
    // has room of its own and no message (or a sound file's name) stands in its place.
    if (above.isEmpty() || !m_message->isHidden() || m_overlay->showsName()) {
        m_videoBox->hide();
    } else {
        m_videoBox->setGeometry(above);
        m_videoBox->show();
    }
}

void MpvComponent::resizeEvent(QResizeEvent *event) {
    MediaComponent::resizeEvent(event);
    layoutChildren();
}

void MpvComponent::keyPressEvent(QKeyEvent *event) {
    if (m_fullScreen->isOn() && event->key() == Qt::Key_Escape) {
        setFullScreenMode(false); // back to the window, and nothing else
        event->accept();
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
        setVolume(m_media.volume() + notches * kPlayerVolumeStep);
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
