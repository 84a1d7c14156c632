// The play control as a recording reaches it: the shown picture's status goes to it, and its
// shown time, state and clock are read from it. Without a play control attached the shown time
// is kept here, so that steps and sound still have a clock.
#pragma once

#include "recorder/DriveRecChannel.h"
#include "recorder/RecordingViews.h"

#include <atomic>
#include <cstdint>

namespace trevix {

class CPlayStatusLink {
public:
    void Attach(IPlayStatus* status) { m_status = status; }

    std::int64_t ShownTime() const;
    // State 1 (stopped) without a play control.
    int PlayState() const;
    // Where the play clock stands between its ticks too; the shown time without a play control.
    std::int64_t ClockPosition() const;

    // Makes the channel's current picture the shown one and reports its telemetry;
    // useReference lets the play control take the reference channel's values.
    void Report(const CDriveRecChannel& channel, bool useReference);
    // Makes timeMs the shown time without reporting a picture.
    void SetShown(std::int64_t timeMs) { m_shownMs.store(timeMs); }
    // Moves the play clock on (no play control: nothing to move).
    void SetPlayPosition(std::int64_t positionMs);

private:
    IPlayStatus* m_status = nullptr;
    std::atomic<std::int64_t> m_shownMs{0};
};

} // namespace trevix
