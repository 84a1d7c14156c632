// The panes' on-screen display drawn into exported pictures: the same plan and the same drawing
// as a pane of the single layout showing the picture at its own size.
#pragma once

#include "export/AviExport.h"

namespace trevix {

class CAviOsdOverlay final : public IAviOverlay {
public:
    void Draw(std::span<std::uint8_t> bgr, int width, int height, const PaneFrame& frame,
              std::uint8_t eventCodeEx, std::uint8_t phase, bool memo) override;
};

} // namespace trevix
