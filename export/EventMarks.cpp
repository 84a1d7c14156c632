/*
 * Keeps the event marks by whole second in sorted order, so that MarkedAt can binary-search them
 * and EventStarts can walk them in time order.
 */
#include "export/EventMarks.h"

#include <algorithm>

namespace trevix {

CEventMarkLookup::CEventMarkLookup(std::span<const EventMarkEntry> entries) {
    bySecond_.reserve(entries.size());
    for (const EventMarkEntry& entry : entries)
        bySecond_.push_back({entry.timeMs / 1000, entry.eventCode});
    std::stable_sort(
        bySecond_.begin(), bySecond_.end(),
        [](const EventMarkEntry& a, const EventMarkEntry& b) { return a.timeMs < b.timeMs; });
}

bool CEventMarkLookup::MarkedAt(std::int64_t second) const {
    if (bySecond_.empty())
        return false;
    if (second >= bySecond_.back().timeMs)
        return bySecond_.back().eventCode != 0;
    if (second <= bySecond_.front().timeMs)
        return bySecond_.front().eventCode != 0;
    // Among entries of the same second, the first one in sorted order decides.
    const auto found = std::lower_bound(
        bySecond_.begin(), bySecond_.end(), second,
        [](const EventMarkEntry& entry, std::int64_t value) { return entry.timeMs < value; });
    return found != bySecond_.end() && found->timeMs == second && found->eventCode != 0;
}

std::vector<CEventMarkLookup::EventStart> CEventMarkLookup::EventStarts() const {
    std::vector<EventStart> starts;
    std::uint8_t previous = 0;
    for (const EventMarkEntry& entry : bySecond_) {
        // A run starts at a marked entry whose predecessor is unmarked, or at the very first entry
        // when that entry is marked.
        if (entry.eventCode != 0 && previous == 0)
            starts.push_back({entry.timeMs, entry.eventCode});
        previous = entry.eventCode;
    }
    return starts;
}

} // namespace trevix
