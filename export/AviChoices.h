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
#include <string_view>
#include <vector>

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
// "<folder>/<name>_<camera>.avi" (or another extension) with the camera's name ("Front",
// "Interior", "Rear", "Side").
std::filesystem::path AviFilePath(const std::filesystem::path& folder, const std::string& name,
                                  int channel, std::string_view extension = ".avi");

// Which pictures of a camera's walk go into the file, and when a second of sound is due. The
// file's pictures lie exactly one period apart from the first picture on (a period of the file's
// own rate, not rounded to milliseconds, so that the pictures never drift from the sound). A
// picture takes the slot nearest to its time: a later picture for a slot already filled is left
// out, and slots passed over (a gap in the recording, a picture that could not be read) are
// repeated pictures. Second k of sound starts k seconds after the first picture and is due once
// a picture's time has reached it.
class CAviSchedule {
public:
    explicit CAviSchedule(double outputRate);

    struct Slots {
        int repeats = 0;       // slots before this picture's own that get a repeated picture
        bool output = false;   // the picture fills a slot
        std::int64_t slot = 0; // which one
    };
    // The first call starts the schedule at frameMs.
    Slots Place(std::int64_t frameMs);
    // Seconds of sound due at frameMs, in order: each is the start (recorder milliseconds) of
    // one second to be written now.
    std::vector<std::int64_t> SoundDue(std::int64_t frameMs);
    // Recorder time of slot n (after the first Place).
    std::int64_t SlotMs(std::int64_t n) const;
    double PeriodMs() const { return periodMs_; }

private:
    double periodMs_;
    std::optional<std::int64_t> startMs_;
    std::int64_t nextSlot_ = 0;
    std::int64_t nextSecond_ = 0;
};

} // namespace trevix
