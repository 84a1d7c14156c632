// The panes as the loaded recordings reach them (any thread). The thumbnail grid holds the
// pictures of one channel around the current one, so a recording's own pictures stay out of it.
#pragma once

#include "playback/ui/WndPanePanel.h"
#include "recorder/PaneFrame.h"

namespace trevix {

class CRecordingPanes final : public IPaneView {
public:
    explicit CRecordingPanes(CWndPanePanel& panes) : panes_(panes) {}

    void SetFrame(std::uint8_t eventCodeEx, std::uint8_t phase, const PaneFrame& frame) override {
        if (panes_.Layout() != PaneLayout::Thumbnail)
            panes_.SetFrame(eventCodeEx, phase, frame);
    }
    void RepaintAll() override { panes_.RepaintAll(); }

private:
    CWndPanePanel& panes_;
};

} // namespace trevix
