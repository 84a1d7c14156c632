// The event marks of the log list's G-sensor graph: for each log sample its time and the event
// code of the preview picture of the same second (0 where none). The KML export turns a point's
// arrow red where an event was marked; the GPX export lists the events as waypoints.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace trevix {

struct EventMarkEntry {
    std::int64_t timeMs = 0; // recorder milliseconds
    std::uint8_t eventCode = 0;
};

class CEventMarkLookup {
public:
    explicit CEventMarkLookup(std::span<const EventMarkEntry> entries);

    // The mark of the entry for a whole second: the last entry for seconds at or after the last
    // entry's, the first for seconds at or before the first entry's, otherwise the entry of
    // exactly that second; no entry means no mark.
    bool MarkedAt(std::int64_t second) const;

    // The seconds where a run of marked entries starts, with the run's first event code.
    struct EventStart {
        std::int64_t second = 0;
        std::uint8_t eventCode = 0;
    };
    std::vector<EventStart> EventStarts() const;

private:
    // (second, code) sorted by second; entries of the same second keep their order.
    std::vector<EventMarkEntry> bySecond_;
};

} // namespace trevix
