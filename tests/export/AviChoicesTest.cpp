// The AVI dialog's span, name and list rules, and which pictures and seconds go into a file.
#include "export/AviChoices.h"

#include <gtest/gtest.h>

#include <vector>

namespace trevix {
namespace {

TEST(AviChoices, SpanNameAndLists) {
    EXPECT_EQ(AviDurationSeconds({1000, 10999}), 10);
    EXPECT_EQ(AviDefaultName(SYSTEMTIME{2024, 3, 0, 5, 7, 8, 9, 0}), "20240305_070809");
    EXPECT_FALSE(MoveAviSpan({5000, 9000}, true, 9001));
    EXPECT_EQ(MoveAviSpan({5000, 9000}, false, 5000)->toMs, 5000);
    const std::vector<double> rates = {14.7, 0.0, 29.97};
    EXPECT_EQ(AviRateItems(rates), 30);
    EXPECT_EQ(AviRateItems(std::vector<double>{}), 1);
    EXPECT_DOUBLE_EQ(AviOutputRate(5, false, 14.7), 5.0);
    EXPECT_DOUBLE_EQ(AviOutputRate(5, true, 14.7), 14.7); // the last item keeps the source's
    EXPECT_DOUBLE_EQ(AviOutputRate(20, false, 14.7), 14.7);
    EXPECT_EQ(AviFilePath("/out", "clip", 2), std::filesystem::path("/out/clip_Rear.avi"));
}

// 10 s at 5 pictures a second from a 15 pictures-a-second channel: 50 pictures, one every
// 200 ms of recording time, and a second of sound every 1000 ms.
TEST(AviChoices, ScheduleTakesEveryPeriodAndASecondOfSound) {
    CAviSchedule schedule(5.0);
    int pictures = 0, seconds = 0;
    for (std::int64_t ms = 0; ms < 10000; ms += 66) {
        pictures += schedule.IsOutput(ms) ? 1 : 0;
        seconds += schedule.IsSoundDue(ms) ? 1 : 0;
    }
    EXPECT_EQ(schedule.PeriodMs(), 200);
    EXPECT_EQ(pictures, 50);
    EXPECT_EQ(seconds, 10);
}

} // namespace
} // namespace trevix
