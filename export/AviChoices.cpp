#include "export/AviChoices.h"

#include "recorder/RecorderTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace trevix {

std::int64_t AviDurationSeconds(const AviSpan& span) {
    return (span.toMs - span.fromMs) / 1000 + 1;
}

std::string AviDefaultName(const SYSTEMTIME& from) {
    std::array<char, 32> text{};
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
    return std::clamp(static_cast<int>(highest + 0.5), 1, kMaxAviRate);
}

double AviOutputRate(int chosenRate, bool lastItemChosen, double sourceRate) {
    if (lastItemChosen || chosenRate > sourceRate)
        return sourceRate > 0.0 ? sourceRate : std::max(chosenRate, 1);
    return std::max(chosenRate, 1);
}

std::filesystem::path AviFilePath(const std::filesystem::path& folder, const std::string& name,
                                  int channel) {
    static constexpr std::array<const char*, 4> kCameras = {"Front", "Interior", "Rear", "Side"};
    const char* camera =
        channel >= 0 && channel < 4 ? kCameras[static_cast<std::size_t>(channel)] : "Camera";
    return folder / (name + "_" + camera + ".avi");
}

CAviSchedule::CAviSchedule(double outputRate)
    : periodMs_(std::max(1, static_cast<int>(1000.0 / std::max(outputRate, 0.001)))) {}

bool CAviSchedule::IsOutput(std::int64_t frameMs) {
    if (!nextOutputMs_)
        nextOutputMs_ = frameMs;
    if (frameMs < *nextOutputMs_)
        return false;
    *nextOutputMs_ += periodMs_;
    return true;
}

bool CAviSchedule::IsSoundDue(std::int64_t frameMs) {
    if (lastSoundMs_ && frameMs - *lastSoundMs_ < 1000)
        return false;
    lastSoundMs_ = frameMs;
    return true;
}

} // namespace trevix
