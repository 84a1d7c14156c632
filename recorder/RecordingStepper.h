// Moves the channels of a recording along its time line: to a time, one picture at a time, and
// by the play clock's steps forward and back, keeping the channels in step with the shown time
// and crossing the gaps between files. The shown picture is reported to the play control and
// the panes are given their pictures. Runs on the thread of the play control.
#pragma once

#include "recorder/PaneHandOff.h"
#include "recorder/PlayStatusLink.h"
#include "recorder/RecordingContent.h"
#include "recorder/RecordingViews.h"

#include <cstdint>
#include <optional>

namespace trevix {

class CRecordingStepper : public IChannelFileNotice {
public:
    CRecordingStepper(RecordingContent& content, CPlayStatusLink& status, CPaneHandOff& panes);

    void SetNotices(IRecordingNotices* notices) { m_notices = notices; }
    // A new load: the files-gone notice may be given again.
    void Reset() { m_goneNoticed = false; }

    // Put every channel on its picture for timeMs and show it. showStatus reports the shown
    // picture to the play control; useReference lets it take the reference channel's
    // telemetry. False when no channel has a picture for that time.
    bool GotoTime(std::int64_t timeMs, bool showStatus = true, bool useReference = true);
    bool StepNextFrame();
    bool StepPrevFrame();
    // States 2-7 forward; false at the end of the recording.
    bool StepForwardTo(int playState, std::int64_t positionMs);
    // False at the beginning of the recording.
    bool StepBackwardTo(std::int64_t positionMs);
    // Every pane gets its channel's picture anew; across a gap between files the channels go
    // to the first pictures after it. The position the clock goes on from.
    std::int64_t ResyncToPlayTime(int playState, std::int64_t positionMs);

    // The key channel of a normal recording moved to another file.
    void OnKeyChannelFileChanged(int channel) override;

private:
    // True when a channel found a data file gone; the notice is given the first time.
    bool FilesGone();

    bool GotoChannel(CDriveRecChannel& channel, std::int64_t timeMs);
    bool CatchUpChannel(CDriveRecChannel& channel, std::int64_t shownMs);
    void RunToLastFrame(CDriveRecChannel& channel);
    // The earliest current picture beyond the window after shownMs when no channel can move on
    // within the window any more (the channels stand before or after a gap between files).
    std::optional<std::int64_t> PictureAfterGap(std::int64_t shownMs, std::int64_t windowMs) const;

    RecordingContent& m_content;
    CPlayStatusLink& m_status;
    CPaneHandOff& m_panes;
    IRecordingNotices* m_notices = nullptr;
    bool m_goneNoticed = false;
};

} // namespace trevix
