#pragma once

#include "base/MediaPath.h"
#include "sequencing/RepeatMode.h"

#include <QString>

#include <cstdint>

// What the player's sequencing reads and writes in the playlist window.
class PlaylistControl {
public:
    // An entry as the person sees it, whatever its position: kept while the entry is moved, never
    // given to another entry while this one is in the list. 0 is no entry.
    using EntryId = std::uint64_t;

    virtual ~PlaylistControl() = default;

    virtual std::int16_t selectedPosition() const = 0; // -1: nothing selected
    virtual void setSelectedPosition(std::int16_t position) = 0;
    virtual std::int16_t entryCount() const = 0;
    // An entry's file; empty for a position with no entry.
    virtual MediaPath entryPath(std::int16_t position) const = 0;
    // 0 for a position with no entry.
    virtual EntryId entryId(std::int16_t position) const = 0;
    // -1 for an entry no longer in the list.
    virtual std::int16_t positionOf(EntryId id) const = 0;
    virtual void Saisei() = 0;
    // The user stopped watching: the playback and any run end as "停止" ends them.
    virtual void stopRun() = 0;

    // As the person chose them; the sequencer is told when they change.
    virtual RepeatMode repeatMode() const = 0;
    virtual bool shuffled() const = 0;

    // The end of a run.
    virtual void setStatusText(const QString &text) = 0;
    virtual void setClearEnabled(bool enabled) = 0;
    // The run button offers a new run again.
    virtual void showRunEnded() = 0;
};
