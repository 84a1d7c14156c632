#include "telemetry/LogValues.h"

#include "recorder/CardLayout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace trevix {

int GpsSpeedKmh(float speed) {
    const double value = static_cast<double>(speed) + 0.5;
    if (std::isnan(value))
        return 0;
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, kMin, kMax));
}

namespace {

// Exact "%.2f" and back through the shortest C-locale conversions.
double RoundByText(double value) {
    std::array<char, 400> text{}; // the largest double has 309 digits before the point
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    double back = value;
    std::from_chars(text.data(), written.ptr, back);
    return back;
}

} // namespace

double RoundToHundredths(double value) {
    if (!std::isfinite(value))
        return value;
    // value * 100 carries a rounding error of at most 2^-52 of itself: away from a half it rounds
    // to the integer the decimal text would, and k / 100.0 is the double that text reads back as.
    // Near a half (and for huge values) the text itself decides.
    const double scaled = value * 100.0;
    const double magnitude = std::fabs(scaled);
    constexpr double kExactBelow = 4503599627370496.0; // 2^52
    if (magnitude < kExactBelow) {
        const double fraction = magnitude - std::floor(magnitude);
        const double margin = magnitude * 0x1p-50 + 1e-9;
        if (std::fabs(fraction - 0.5) > margin)
            return std::round(scaled) / 100.0;
    }
    return RoundByText(value);
}

std::span<const LogSample> SamplesOf(const CInfoLogFile& log) {
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(log.m_nSampleCount, 0)), log.m_pSamples.size());
    return std::span<const LogSample>(log.m_pSamples).first(count);
}

std::string LogFileTitle(const CInfoLogFile& log) {
    return std::string(TitleOfPath(log.m_strPath));
}

} // namespace trevix
