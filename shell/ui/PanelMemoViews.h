#pragma once

#include "catalogue/MemoDisplay.h"
#include "recorder/RecorderTime.h"
#include "shell/ui/MainBackPanel.h"

namespace trevix {

// What a shown memo reaches besides the panes: its sound, the time bar, the graphs and the
// play-time display, and the map, which shows no markers for a memo.
class CMainBackPanel::MemoViews final : public IMemoViews {
public:
    explicit MemoViews(CMainBackPanel& panel) : panel_(panel) {}

    void PrepareMemoSound(const std::string& audioPath) override { panel_.shownMemo_ = audioPath; }
    void SetTimeRangeToNow() override { panel_.ShowTimeBarAtNow(); }
    void ClearGraph() override { panel_.telemetry_.ClearGraphs(); }
    void ShowPlayTime(std::int64_t timeMs) override { panel_.ShowDateTime(FromRecorderMs(timeMs)); }
    void ShowEmptyMap() override { panel_.map_.ShowEmpty(); }

private:
    CMainBackPanel& panel_;
};

} // namespace trevix
