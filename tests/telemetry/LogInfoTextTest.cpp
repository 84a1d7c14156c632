// The log information pane's placeholders when no sample is selected; the texts of a sample with
// and without a fix are checked where the pane paints them (tests/ui/LogViewsTest.cpp).
#include "telemetry/LogInfoText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevix {
namespace {

TEST(LogInfoTextTest, NoSampleShowsThePlaceholders) {
    std::vector<std::vector<std::string>> texts;
    for (const LogInfoRow& row : LogInfoRows(nullptr, "000123", 12)) {
        std::vector<std::string> line = {std::string(row.labelKey)};
        for (const LogInfoPiece& piece : row.values)
            line.push_back(piece.text);
        texts.push_back(line);
    }
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{
                         {"EventFile", ":"},
                         {"RecorderClock", ": ----.--.-- --:--:--"},
                         {"GPSClock", ": ----.--.-- --:--:--"},
                         {"Latitude", ":", "  --\u02DA --\u2019 --.--\u201D N"},
                         {"Longitude", ":", "  ---\u02DA --\u2019 --.--\u201D E"},
                         {"LogInfoSpeedGps", ": ", "- ", "km/h", "[-]", "- km/h [-]"}}));
}

} // namespace
} // namespace trevix
