/*
 * Holds the window-free rules of the AVI export: span lengths and default names, picker edits, the
 * rate list and the output rate, file paths, and `CAviSchedule`, which maps picture times onto
 * evenly spaced output slots and tells which seconds of sound are due.
 */
#include "export/AviChoices.h"

#include "recorder/RecorderTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace trevix {

std::int64_t AviDurationSeconds(const AviSpan& span) {
    // Integer division drops part seconds. For example, 0 to 2500 ms gives 2 + 1 = 3 seconds, and
    // equal times give 1.
    return (span.toMs - span.fromMs) / 1000 + 1;
}

std::string AviDefaultName(const SYSTEMTIME& from) {
    std::array<char, 32> text{};
    // Each field after the year is at least two digits with a leading zero; `snprintf` never
    // writes past the 32 bytes.
    std::snprintf(text.data(), text.size(), "%d%.2d%.2d_%.2d%.2d%.2d", from.wYear, from.wMonth,
                  from.wDay, from.wHour, from.wMinute, from.wSecond);
    return text.data();
}

std::optional<AviSpan> MoveAviSpan(const AviSpan& span, bool fromPicker, std::int64_t valueMs) {
    AviSpan moved = span;
    (fromPicker ? moved.fromMs : moved.toMs) = valueMs;
    if (moved.toMs < moved.fromMs)
        return std::nullopt;
    return moved;
}

int AviRateItems(std::span<const double> channelRates) {
    double highest = 0.0;
    for (const double rate : channelRates)
        if (std::isfinite(rate))
            highest = std::max(highest, rate);
    // Rates that are not finite are skipped. No rates at all give 0, which is clamped to 1, and
    // 29.97 rounds to 30.
    return std::clamp(static_cast<int>(highest + 0.5), 1, kMaxAviRate);
}

double AviOutputRate(int chosenRate, bool lastItemChosen, double sourceRate) {
    // For example, a chosen 30 with a source of 25 gives 25. A source rate of 0 or less falls back
    // to the chosen rate, at least 1.
    if (lastItemChosen || chosenRate > sourceRate)
        return sourceRate > 0.0 ? sourceRate : std::max(chosenRate, 1);
    return std::max(chosenRate, 1);
}

std::filesystem::path AviFilePath(const std::filesystem::path& folder, const std::string& name,
                                  int channel, std::string_view extension) {
    static constexpr std::array<const char*, 4> kCameras = {"Front", "Interior", "Rear", "Side"};
    // Channels outside 0 to 3 are named "Camera".
    const char* camera =
        channel >= 0 && channel < 4 ? kCameras[static_cast<std::size_t>(channel)] : "Camera";
    return folder / (name + "_" + camera + std::string(extension));
}

CAviSchedule::CAviSchedule(double outputRate)
    : periodMs_(1000.0 / (std::isfinite(outputRate) && outputRate > 0.01 ? outputRate : 1.0)) {}

CAviSchedule::Slots CAviSchedule::Place(std::int64_t frameMs) {
    if (!startMs_)
        startMs_ = frameMs;
    // Rounds to the nearest slot. With a 40 ms period, a picture 59 ms after the start gives
    // floor(1.475 + 0.5) = slot 1, and one at 61 ms gives slot 2.
    const double slot = std::floor(static_cast<double>(frameMs - *startMs_) / periodMs_ + 0.5);
    // A slot that is already filled returns an empty `Slots`: no repeats and no output.
    if (slot < static_cast<double>(nextSlot_))
        return {};
    // A picture far beyond the span (a broken time) must not ask for billions of repeats.
    const auto own = static_cast<std::int64_t>(std::min(slot, 1e9));
    // The repeats are the slots skipped since the last filled one. For example, with `nextSlot_`
    // at 3 and own slot 5, slots 3 and 4 get repeats and the picture fills slot 5.
    const Slots placed{static_cast<int>(std::min<std::int64_t>(own - nextSlot_, INT32_MAX)), true,
                       own};
    nextSlot_ = own + 1;
    return placed;
}

std::vector<std::int64_t> CAviSchedule::SoundDue(std::int64_t frameMs) {
    std::vector<std::int64_t> due;
    if (!startMs_)
        return due;
    // Each second whose start the picture has reached is due once. For example, with the start at
    // 1000 and a first call at 3500, the due seconds are 1000, 2000 and 3000, and `nextSecond_`
    // becomes 3.
    while (*startMs_ + nextSecond_ * 1000 <= frameMs) {
        due.push_back(*startMs_ + nextSecond_ * 1000);
        ++nextSecond_;
    }
    return due;
}

std::int64_t CAviSchedule::SlotMs(std::int64_t n) const {
    // Multiplying n by the exact period, rather than adding rounded steps, keeps slot times from
    // drifting. Before the first `Place` the start counts as 0.
    return startMs_.value_or(0) + static_cast<std::int64_t>(std::llround(n * periodMs_));
}

} // namespace trevix
