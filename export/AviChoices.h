// The rules of the AVI dialog and worker that do not need a window: the span and its default
// file name, the frame-rate and quality lists, the output rate, the files' names, and which
// pictures and seconds of sound go into a file.
#pragma once

#include "recorder/FrameInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace trevix {

inline constexpr int kMaxAviRate = 30;
inline constexpr int kAviQualityItems = 10; // 10 % ... 100 %
inline constexpr int kAviDefaultQualityItem = 6;

// From and to of the dialog's pickers, in recorder milliseconds.
struct AviSpan {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
};

// Seconds from "from" to "to", both included: (to - from in whole seconds) + 1.
std::int64_t AviDurationSeconds(const AviSpan& span);
// "%d%.2d%.2d_%.2d%.2d%.2d" of the "from" time.
std::string AviDefaultName(const SYSTEMTIME& from);
// A picker moved: the new span, or nothing when it would put "to" before "from" (the picker
// goes back to its previous value).
std::optional<AviSpan> MoveAviSpan(const AviSpan& span, bool fromPicker, std::int64_t valueMs);
// Items "1" ... N of the frame-rate list: N is the highest of the channels' rates plus 0.5,
// truncated, within 1 ... 30.
int AviRateItems(std::span<const double> channelRates);
// Quality of a list item (0 ... 9): 10 ... 100.
constexpr int AviQualityOfItem(int item) {
    return 10 * item + 10;
}
// The file's rate: the chosen one, or the source's own when the last item was chosen or the
// chosen rate is above the source's.
double AviOutputRate(int chosenRate, bool lastItemChosen, double sourceRate);
// "<folder>/<name>_<camera>.avi" with the camera's name ("Front", "Interior", "Rear", "Side").
std::filesystem::path AviFilePath(const std::filesystem::path& folder, const std::string& name,
                                  int channel);

// Which pictures of a camera's walk go into the file and when a second of sound is due. The
// first picture opens the schedule; a picture is output once its time reaches the next output
// time, which then moves on by exactly one period; sound is due for the first picture and for
// every picture 1000 ms or more after the last second written.
class CAviSchedule {
public:
    explicit CAviSchedule(double outputRate);
    int PeriodMs() const { return periodMs_; }
    bool IsOutput(std::int64_t frameMs);
    bool IsSoundDue(std::int64_t frameMs);

private:
    int periodMs_;
    std::optional<std::int64_t> nextOutputMs_;
    std::optional<std::int64_t> lastSoundMs_;
};

} // namespace trevix
