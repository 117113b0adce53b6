#pragma once

#include "base/PlayerCodes.h"

#include "base/MediaPath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

// Turns what the engine says about its playlist entries into the component's state reports.
//
// Every load gets a token; the engine's reply to that load names the playlist entry that it
// created, and only events about that entry count. Events of an entry that was replaced are
// ignored, so a replace never ends the run that the window is sequencing. Events may arrive
// before the reply that names their entry; they wait until the reply tells whether they are
// ours. The report of a start waits until the display size is known, so that the window fits
// itself to the new size when the report arrives.
//
// While a file plays, one more entry may be appended behind it (queued): at the end of the
// current file the engine moves on to it by itself, without draining its sound first. Until the
// program puts that file (adoption), what the engine says about it is only kept; on adoption it
// becomes the current entry with those facts. A queued entry is only ever played if the engine
// had it before the current file ended; one the program does not adopt must be stopped.
//
// The tracker knows nothing of the engine or of widgets: the owner feeds it facts and acts on
// the hooks.
class PlaybackTracker {
public:
    using Token = std::uint64_t;
    using EntryId = std::int64_t;

    enum class EndReason { Eof, Stop, Error, Other };

    struct Hooks {
        // The current entry has started to play: read its display size, then call sizeKnown().
        std::function<void(EntryId)> readDisplaySize;
        // The engine could not play the current file; error is the engine's error code.
        // Called before the reports that announce it, so the owner can show it first.
        std::function<void(int error)> failed;
        std::function<void(std::int32_t oldState, std::int32_t newState)> report;
        // Take the queued entry, and those played before the current one, off the engine's
        // playlist; the current entry stays.
        std::function<void()> clearQueued;
        // Append the file behind the current entry; the reply to it must carry the token.
        std::function<void(Token, const MediaPath &path)> queue;
    };

    explicit PlaybackTracker(Hooks hooks);

    // A load is about to be handed to the engine; the reply to it must carry this token.
    Token beginLoad();
    // A file that was refused before the engine saw it: reported as began and ended.
    void rejectFile();

    // The file the program would put next should the current one end (empty: none); only one
    // the owner would accept. While a file plays it is appended behind it (queued), and a
    // changed hint replaces the queued entry. Putting a file ends the hint.
    void setUpcoming(const MediaPath &path);
    // The program put this file: if it is the queued one it becomes the current entry. False
    // when it cannot be adopted (another file, the current file has not ended, or the engine
    // never had the entry in time); the file then has to be loaded as any other.
    bool adoptQueued(const MediaPath &path);
    // A report of the end has been delivered. Returns true when nothing was put in its place
    // although the engine may move on to an appended entry: the engine has to be stopped.
    bool releaseUnadopted();
    // The engine is loading or playing a file, or may move on to an appended one.
    bool engineInUse() const { return m_current.has_value() || m_engineMayMoveOn; }

    void loadReplied(Token token, EntryId entry);
    void loadFailed(Token token, int error);
    void fileStarted(EntryId entry);
    void playbackRestarted();
    void sizeKnown(EntryId entry);
    void fileEnded(EntryId entry, EndReason reason, int error);

    // Return true when the engine has to be told (pause=yes / pause=no / stop).
    bool pause();
    bool resume();
    bool stop();

    std::int32_t reportedState() const { return m_reported; }
    // A file is loading or playing (paused included).
    bool isActive() const { return m_current.has_value(); }

private:
    enum class Phase { Loading, ReadingSize, Playing };

    struct Ending {
        EndReason reason;
        int error;
    };

    struct Current {
        Token token;
        std::optional<EntryId> entry;
        Phase phase = Phase::Loading;
        std::optional<Ending> heldEnd; // arrived while the size was being read
    };

    struct Queued {
        Token token;
        MediaPath path;
        std::optional<EntryId> entry; // from the reply
        bool restarted = false;
        std::optional<Ending> end;
    };

    // A file may be appended behind the current one: it is playing (paused included).
    bool canQueue() const;
    // Brings the engine's queued entry in line with the hint.
    void updateQueue();
    bool isQueued(Token token) const;
    void claim(EntryId entry, bool restarted, std::optional<Ending> end);
    void forgetQueue();
    void forgetEarlyFacts();
    void startIfRestarted();
    void began();
    void beganAndEnded(std::optional<int> error);
    void ended();
    void setReported(std::int32_t state);

    Hooks m_hooks;
    Token m_lastToken = 0;
    std::optional<Current> m_current;
    std::int32_t m_reported = PlayerState::Stopped;

    MediaPath m_upcoming;
    std::optional<Queued> m_queued;
    // An entry was appended and not adopted: at the end of the current file the engine may go
    // on to it. Kept when the queued entry is dropped, as the engine may already have started it.
    bool m_engineMayMoveOn = false;

    // The entry the engine is working on, from its start-file and end-file events: a
    // playback-restart carries no entry of its own.
    std::optional<EntryId> m_engineEntry;
    // Facts about entries not yet claimed by a reply.
    std::set<EntryId> m_restartedEarly;
    std::map<EntryId, Ending> m_endedEarly;
};
