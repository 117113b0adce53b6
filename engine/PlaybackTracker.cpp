#include "engine/PlaybackTracker.h"

#include <utility>

PlaybackTracker::PlaybackTracker(Hooks hooks)
    : m_hooks(std::move(hooks)) {}

PlaybackTracker::Token PlaybackTracker::beginLoad() {
    // Whatever was buffered belongs to entries that this load replaces; a load replaces the
    // engine's whole playlist, queued entry included.
    forgetEarlyFacts();
    forgetQueue();
    m_upcoming = {};
    m_current = Current{++m_lastToken, std::nullopt, Phase::Loading, std::nullopt};
    return m_lastToken;
}

void PlaybackTracker::rejectFile() {
    // The owner stops the engine first if it was in use.
    m_current.reset();
    forgetEarlyFacts();
    forgetQueue();
    m_upcoming = {};
    beganAndEnded(std::nullopt);
}

bool PlaybackTracker::canQueue() const {
    return m_current && m_current->phase == Phase::Playing;
}

void PlaybackTracker::setUpcoming(const MediaPath &path) {
    m_upcoming = path;
    updateQueue();
}

void PlaybackTracker::updateQueue() {
    // Only behind a file that plays: the engine moves on only at the end of the current one,
    // and an entry appended once that has ended would never play.
    if (!canQueue()) {
        return;
    }
    if (m_queued ? m_queued->path == m_upcoming : m_upcoming.isEmpty()) {
        return;
    }
    // A changed hint: the entry queued before, if any, is no longer wanted. The engine may
    // still move on to it should the current file end before the clear is handled, so that
    // possibility stays until an adoption, a release or a stop.
    m_queued.reset();
    if (m_hooks.clearQueued) {
        m_hooks.clearQueued();
    }
    if (m_upcoming.isEmpty()) {
        return;
    }
    m_queued = Queued{++m_lastToken, m_upcoming, std::nullopt, false, std::nullopt};
    m_engineMayMoveOn = true;
    if (m_hooks.queue) {
        m_hooks.queue(m_queued->token, m_queued->path);
    }
}

bool PlaybackTracker::isQueued(Token token) const {
    return m_queued && m_queued->token == token;
}

bool PlaybackTracker::adoptQueued(const MediaPath &path) {
    // While the current file plays the engine has not moved on: the file is loaded instead.
    if (m_current || !m_queued || m_queued->path != path || !m_queued->entry) {
        return false;
    }
    const Queued queued = *std::exchange(m_queued, std::nullopt);
    m_engineMayMoveOn = false;
    m_upcoming = {};
    forgetEarlyFacts();
    m_current = Current{queued.token, queued.entry, Phase::Loading, std::nullopt};
    claim(*queued.entry, queued.restarted, queued.end);
    return true;
}

bool PlaybackTracker::releaseUnadopted() {
    if (m_current || !m_engineMayMoveOn) {
        return false;
    }
    forgetQueue();
    return true;
}

void PlaybackTracker::forgetEarlyFacts() {
    m_restartedEarly.clear();
    m_endedEarly.clear();
}

void PlaybackTracker::forgetQueue() {
    m_queued.reset();
    m_engineMayMoveOn = false;
}

void PlaybackTracker::loadReplied(Token token, EntryId entry) {
    if (isQueued(token)) {
        // The engine moves on to an entry only if it had it when the current file ended; the
        // end was seen first, so it never will.
        if (!m_current) {
            m_queued.reset();
        } else {
            m_queued->entry = entry;
        }
        return;
    }
    if (!m_current || m_current->token != token) {
        return; // the reply of a load that a later one replaced
    }
    m_current->entry = entry;

    const bool restarted = m_restartedEarly.contains(entry);
    std::optional<Ending> end;
    if (const auto it = m_endedEarly.find(entry); it != m_endedEarly.end()) {
        end = it->second;
    }
    forgetEarlyFacts();
    claim(entry, restarted, end);
}

void PlaybackTracker::claim(EntryId entry, bool restarted, std::optional<Ending> end) {
    if (restarted) {
        m_current->heldEnd = end;
        startIfRestarted();
    } else if (end) {
        fileEnded(entry, end->reason, end->error);
    }
}

void PlaybackTracker::loadFailed(Token token, int error) {
    if (isQueued(token)) {
        m_queued.reset(); // the engine does not have it
        return;
    }
    if (!m_current || m_current->token != token) {
        return;
    }
    m_current.reset();
    beganAndEnded(error);
}

void PlaybackTracker::fileStarted(EntryId entry) {
    m_engineEntry = entry;
}

void PlaybackTracker::playbackRestarted() {
    if (!m_engineEntry) {
        return;
    }
    if (m_queued && m_queued->entry == m_engineEntry) {
        m_queued->restarted = true;
        return;
    }
    if (!m_current) {
        return;
    }
    if (!m_current->entry) {
        m_restartedEarly.insert(*m_engineEntry);
        return;
    }
    // Later restarts (after a seek) change nothing.
    if (*m_current->entry == *m_engineEntry && m_current->phase == Phase::Loading) {
        startIfRestarted();
    }
}

void PlaybackTracker::startIfRestarted() {
    m_current->phase = Phase::ReadingSize;
    const EntryId entry = *m_current->entry;
    if (m_hooks.readDisplaySize) {
        m_hooks.readDisplaySize(entry);
    }
}

void PlaybackTracker::sizeKnown(EntryId entry) {
    if (!m_current || m_current->entry != entry || m_current->phase != Phase::ReadingSize) {
        return;
    }
    m_current->phase = Phase::Playing;
    const std::optional<Ending> held = std::exchange(m_current->heldEnd, std::nullopt);
    began();
    if (held) {
        fileEnded(entry, held->reason, held->error);
    }
    updateQueue(); // now that it plays, the next file can follow it
}

void PlaybackTracker::fileEnded(EntryId entry, EndReason reason, int error) {
    if (m_engineEntry == entry) {
        m_engineEntry.reset();
    }
    if (m_queued && m_queued->entry == entry) {
        m_queued->end = Ending{reason, error};
        return;
    }
    if (!m_current) {
        return;
    }
    if (!m_current->entry) {
        m_endedEarly.insert_or_assign(entry, Ending{reason, error});
        return;
    }
    if (*m_current->entry != entry) {
        return; // a replaced file: its end is not the end of the current one
    }

    switch (m_current->phase) {
    case Phase::Loading:
        m_current.reset();
        switch (reason) {
        case EndReason::Stop:
            // Stopped before it ran: only a state still shown for a replaced file ends.
            if (m_reported != PlayerState::Stopped) {
                setReported(PlayerState::Stopped);
            }
            break;
        case EndReason::Eof:
            beganAndEnded(std::nullopt);
            break;
        case EndReason::Error:
        case EndReason::Other:
            beganAndEnded(error);
            break;
        }
        break;
    case Phase::ReadingSize:
        m_current->heldEnd = Ending{reason, error};
        break;
    case Phase::Playing:
        m_current.reset();
        ended();
        break;
    }
}

bool PlaybackTracker::pause() {
    if (!m_current || m_current->phase != Phase::Playing || m_reported != PlayerState::Running) {
        return false;
    }
    setReported(PlayerState::Paused);
    return true;
}

bool PlaybackTracker::resume() {
    if (!m_current || m_current->phase != Phase::Playing || m_reported != PlayerState::Paused) {
        return false;
    }
    setReported(PlayerState::Running);
    return true;
}

bool PlaybackTracker::stop() {
    if (!engineInUse()) {
        return false;
    }
    // The engine's stop also empties its playlist.
    forgetQueue();
    if (!m_current) {
        return true; // between the end and an adoption: nothing shown to end
    }
    // Reported now rather than on the engine's end-file: a load right after the stop would
    // otherwise replace the entry and swallow its end.
    m_current.reset();
    forgetEarlyFacts();
    if (m_reported != PlayerState::Stopped) {
        setReported(PlayerState::Stopped);
    }
    return true;
}

void PlaybackTracker::began() {
    setReported(PlayerState::Running);
}

void PlaybackTracker::beganAndEnded(std::optional<int> error) {
    if (error && m_hooks.failed) {
        m_hooks.failed(*error);
    }
    setReported(PlayerState::Running);
    setReported(PlayerState::Stopped);
}

void PlaybackTracker::ended() {
    setReported(PlayerState::Stopped);
}

void PlaybackTracker::setReported(std::int32_t state) {
    const std::int32_t old = std::exchange(m_reported, state);
    if (m_hooks.report) {
        m_hooks.report(old, state);
    }
}
