/*
 * Keeps a run as a set of entry ids plus, when shuffled, a queue of those still to play. Searches
 * walk the list as it now stands and pick out members, so a moved entry counts where it is now.
 * Reading the queue's front does not consume it; played and removed do.
 */
#include "sequencing/RunEntries.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

RunEntries::RunEntries(RandomSource random)
    : m_random(std::move(random)) {
    if (!m_random) {
        m_random = [](std::uint32_t bound) { return QRandomGenerator::global()->bounded(bound); };
    }
}

void RunEntries::start(const PlaylistControl &list, std::int16_t length) {
    clear();
    m_open = true;
    const std::int16_t covered = std::min(length, list.entryCount());
    // A negative length covers nothing; without the clamp the cast would turn it into a huge size.
    m_members.reserve(static_cast<std::size_t>(std::max<std::int16_t>(covered, 0)));
    for (std::int16_t position = 0; position < covered; ++position) {
        m_members.insert(list.entryId(position));
    }
}

void RunEntries::clear() {
    m_open = false;
    m_members.clear();
    m_order.clear();
}

bool RunEntries::anyAfter(const PlaylistControl &list, int position) const {
    const int count = list.entryCount();
    for (int later = std::max(position + 1, 0); later < count; ++later) {
        if (m_members.contains(list.entryId(static_cast<std::int16_t>(later)))) {
            return true;
        }
    }
    return false;
}

void RunEntries::shuffleAfter(const PlaylistControl &list, int position, EntryId notFirst) {
    m_order.clear();
    const int count = list.entryCount();
    for (int later = std::max(position + 1, 0); later < count; ++later) {
        const EntryId id = list.entryId(static_cast<std::int16_t>(later));
        if (m_members.contains(id)) {
            m_order.push_back(id);
        }
    }
    // Fisher-Yates, from the back.
    for (std::size_t i = m_order.size(); i > 1; --i) {
        // j may equal i - 1, which leaves the entry in place; excluding that would skew the order.
        const std::size_t j = m_random(static_cast<std::uint32_t>(i));
        std::swap(m_order[i - 1], m_order[j]);
    }
    // A run starting again does not begin with the entry that has just ended it.
    if (m_order.size() > 1 && m_order.front() == notFirst) {
        // With 3 entries m_random(2) gives 0 or 1, so other is 1 or 2, never the front itself.
        const std::size_t other = 1 + m_random(static_cast<std::uint32_t>(m_order.size() - 1));
        std::swap(m_order.front(), m_order[other]);
    }
}

void RunEntries::played(EntryId id) {
    // Erased wherever it stands, as an entry may be played out of turn; it stays a member of the
    // run.
    std::erase(m_order, id);
}

void RunEntries::removed(EntryId id) {
    m_members.erase(id);
    std::erase(m_order, id);
}
