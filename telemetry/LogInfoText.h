// The texts of the log information pane: for each row a label from the language table and the
// value texts with their places, for the selected log sample or for no sample at all.
#pragma once

#include "recorder/FrameInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace trevix {

enum class TextAlign { Left, Right, Centre };

// A text anchored at x: its left edge, right edge or centre by the alignment.
struct LogInfoPiece {
    std::string text; // UTF-8
    int x = 0;
    TextAlign align = TextAlign::Left;
};

// One row at y below the pane's top: its label (section "GUI") at x = 5, then its values.
struct LogInfoRow {
    int y = 0;
    std::string_view labelKey;
    std::string_view labelDefault;
    std::vector<LogInfoPiece> values;
};

inline constexpr int kLogInfoLabelX = 5;
// Where the values (and their colons) start.
inline constexpr int kLogInfoValueX = 100;

// The six rows. sample null shows the placeholders; otherwise fileTitle is the title of its
// log file (leading zeros are dropped) and carPulseKmh its raw speed by the car-pulse rule.
std::vector<LogInfoRow> LogInfoRows(const LogSample* sample, std::string_view fileTitle,
                                    int carPulseKmh);

} // namespace trevix
