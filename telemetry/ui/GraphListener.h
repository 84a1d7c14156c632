// What a G-sensor control tells the window that holds it when the user works the graph with the
// mouse.
#pragma once

namespace trevix {

// Messages of a G-sensor control to its parent; the numbers are fixed, as the pane panel shares
// them.
inline constexpr int kMsgGraphSeek = 1934;        // posted while dragging the cursor
inline constexpr int kMsgGraphSeekRelease = 1935; // sent when the drag ends
inline constexpr int kMsgGraphGotoFirst = 1939;   // posted after a right click on the cursor

class IGraphListener {
public:
    virtual ~IGraphListener() = default;
    // Left button pressed in the graph while it holds samples: the host stops video and log
    // playback.
    virtual void OnGraphPressed() = 0;
    // The sample under the dragged cursor (index clamped to the last sample; -1 when the time
    // has none). While dragging it arrives queued, only when the sample changed (1934); on
    // release it arrives at once (1935).
    virtual void OnGraphSeek(int index, bool released) = 0;
    // Right button released on the cursor (1939), queued.
    virtual void OnGraphGotoFirst() = 0;
};

} // namespace trevix
