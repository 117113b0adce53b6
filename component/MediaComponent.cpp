#include "component/MediaComponent.h"

#include <QMetaObject>

#include <algorithm>

void MediaComponent::requestPlay() {
    if (reportedState() == Paused) {
        run();
    } else if (reportedState() == Stopped && !isActive()) {
        // Queued, as every event: the owner's answer (a file put) never comes from inside this
        // call.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT startRequested(); }, Qt::QueuedConnection);
    }
}

void MediaComponent::togglePlayback() {
    if (reportedState() == Running) {
        pause();
    } else {
        requestPlay();
    }
}

void MediaComponent::toggleSubtitles() {
    using enum MediaTrack::Kind;
    if (const std::int64_t shown = m_state.selectedTrack(Subtitle); shown != 0) {
        m_subtitleTurnedOff = shown;
        selectSubtitleTrack(0);
        return;
    }
    const QList<MediaTrack> subtitles = m_state.tracks(Subtitle);
    if (subtitles.isEmpty()) {
        return;
    }
    // The one turned off, if this file has it; tracks are numbered anew in each file, which is
    // no harm: any of its subtitles is a fair choice.
    const bool known =
        std::any_of(subtitles.begin(), subtitles.end(),
                    [this](const MediaTrack &track) { return track.id == m_subtitleTurnedOff; });
    selectSubtitleTrack(known ? m_subtitleTurnedOff : subtitles.first().id);
}

void MediaComponent::stepChapter(int direction) {
    const QList<MediaChapter> chapters = m_state.chapters();
    if (chapters.isEmpty() || !canSeek()) {
        return;
    }
    // Within this much of a chapter's start, "previous" means the chapter before it.
    constexpr double kNearStart = 2.0;
    const double position = m_state.position();
    const int at = m_state.chapterAt(position);
    if (direction > 0) {
        if (at + 1 < chapters.size()) {
            seek(chapters.at(at + 1).time);
        }
        return;
    }
    if (at < 0) {
        return;
    }
    const bool nearStart = position - chapters.at(at).time < kNearStart;
    seek(nearStart && at > 0 ? chapters.at(at - 1).time : chapters.at(at).time);
}
