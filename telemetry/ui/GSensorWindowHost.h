// What the G-sensor window asks of the viewer when the user seeks with the graph. The main panel
// implements it; every call comes on the user-interface thread.
#pragma once

#include <cstdint>

namespace trevix {

class IGSensorWindowHost {
public:
    virtual ~IGSensorWindowHost() = default;
    // The kind of the loaded list (RecordingKind).
    virtual int LoadedKind() const = 0;
    // Stops video playback (state 1): on a press in the graph and before every seek of an Event
    // or Normal list.
    virtual void StopPlayback() = 0;
    // Stops log playback: on a press in the graph and before every seek of a Log list.
    virtual void StopLogPlayback() = 0;
    // Whether the panes show the thumbnail layout, where a seek refills the thumbnails instead.
    virtual bool IsThumbnailLayout() const = 0;
    // Shows the current recording at ms (showing its status; useReference is true for an Event
    // list and false for a Normal list).
    virtual void GotoTime(std::int64_t ms, bool useReference) = 0;
    // Refills the thumbnails around ms (thumbnail layout).
    virtual void FillThumbnailsAt(std::int64_t ms) = 0;
    // Selects the pane panel's log sample of the same whole second (a seek in a Log list).
    virtual void SelectLogSampleAt(std::int64_t ms) = 0;
    // Resets the log views in the short form (a seek of a Log list to no sample).
    virtual void ResetLogViewsShort() = 0;
    // Updates the map after a seek (while its page is ready; "noData" when there is none).
    virtual void RefreshMap() = 0;
    // Shows the current Event recording's first picture (right click on the cursor).
    virtual void GotoRecordingStart() = 0;
};

} // namespace trevix
