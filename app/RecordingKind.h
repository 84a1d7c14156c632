// What the viewer has loaded: nothing, event or normal recordings, memos, or log files. Held by
// the application object and asked by the lists, the play control and the panes.
#pragma once

namespace trevix {

enum RecordingKind : int {
    kLoadedNone = 0,
    kLoadedEvent = 1,
    kLoadedNormal = 2,
    kLoadedMemo = 3,
    kLoadedLog = 4,
};

} // namespace trevix
