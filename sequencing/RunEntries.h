#pragma once

#include "sequencing/PlaylistControl.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

// The entries a run covers, by identity: those in the list when it started, wherever they are
// moved since, less those removed. When shuffled, also the order in which those still to play
// come (a fresh order of a run that starts again).
class RunEntries {
public:
    using EntryId = PlaylistControl::EntryId;
    // A number in [0, bound): the shuffle's only source of chance, so that tests choose it.
    using RandomSource = std::function<std::uint32_t(std::uint32_t bound)>;

    explicit RunEntries(RandomSource random);

    // The first `length` entries of the list (as many as there are).
    void start(const PlaylistControl &list, std::int16_t length);
    void clear();
    bool isOpen() const { return m_open; }

    // One of the run's entries stands after `position`.
    bool anyAfter(const PlaylistControl &list, int position) const;

    // A random order of the run's entries after `position`; of all of them with -1, then never
    // starting with `notFirst` where another can.
    void shuffleAfter(const PlaylistControl &list, int position, EntryId notFirst = 0);
    void stopShuffling() { m_order.clear(); }
    // The next of the order; 0 when none is left.
    EntryId nextShuffled() const { return m_order.empty() ? 0 : m_order.front(); }

    // The entry played or removed plays no more in this order.
    void played(EntryId id);
    void removed(EntryId id);

private:
    RandomSource m_random;
    bool m_open = false;
    std::unordered_set<EntryId> m_members;
    std::vector<EntryId> m_order; // still to play, the next first
};
