// The log information pane's texts for a sample with a fix, without one, and for no sample.
#include "telemetry/LogInfoText.h"

#include "recorder/RecorderTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevix {
namespace {

using RowTexts = std::vector<std::vector<std::string>>;

// The label key and the value texts of every row, in order.
RowTexts TextsOf(const std::vector<LogInfoRow>& rows) {
    RowTexts texts;
    for (const LogInfoRow& row : rows) {
        std::vector<std::string> line = {std::string(row.labelKey)};
        for (const LogInfoPiece& piece : row.values)
            line.push_back(piece.text);
        texts.push_back(line);
    }
    return texts;
}

LogSample SampleWithFix() {
    LogSample sample;
    std::int64_t seconds = 0;
    EXPECT_TRUE(LocalFieldsToSeconds(2024, 5, 19, 13, 0, 5, seconds));
    sample.llTime = seconds * 1000 + 700;
    sample.byGpsValid = 1;
    sample.stGpsTime = {2024, 5, 0, 19, 4, 0, 5, 0};
    sample.dLat = 35.5;
    sample.dLon = -139.75;
    sample.fSpeed = 49.5f;
    sample.fCourse = 10.0f;
    sample.wSpeedRaw = 34;
    return sample;
}

TEST(LogInfoTextTest, SampleWithAFix) {
    const LogSample sample = SampleWithFix();
    EXPECT_EQ(TextsOf(LogInfoRows(&sample, "000123", 12)),
              (RowTexts{{"EventFile", ": 123"},
                        {"RecorderClock", ": 2024.05.19 13:00:05"},
                        {"GPSClock", ": 2024.05.19 04:00:05"},
                        {"Latitude", ":", "  35\u02DA 30\u2019 00.00\u201D N"},
                        {"Longitude", ":", "  139\u02DA 45\u2019 00.00\u201D W"},
                        {"LogInfoSpeedGps", ": ", "50 ", "km/h", "[N]", "12 km/h [34]"}}));
}

TEST(LogInfoTextTest, SampleWithoutAFixAndNoSample) {
    LogSample sample = SampleWithFix();
    sample.byGpsValid = 0;
    const RowTexts noFix = {{"EventFile", ": 123"},
                            {"RecorderClock", ": 2024.05.19 13:00:05"},
                            {"GPSClock", ": ----.--.-- --:--:--"},
                            {"Latitude", ":", "  --\u02DA --\u2019 --.--\u201D N"},
                            {"Longitude", ":", "  ---\u02DA --\u2019 --.--\u201D E"},
                            {"LogInfoSpeedGps", ": ", "- ", "km/h", "[-]", "12 km/h [34]"}};
    EXPECT_EQ(TextsOf(LogInfoRows(&sample, "000123", 12)), noFix);

    RowTexts noData = noFix;
    noData[0][1] = ":";
    noData[1][1] = ": ----.--.-- --:--:--";
    noData[5][5] = "- km/h [-]";
    EXPECT_EQ(TextsOf(LogInfoRows(nullptr, "000123", 12)), noData);
}

} // namespace
} // namespace trevix
