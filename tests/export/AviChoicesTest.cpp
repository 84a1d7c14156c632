// The AVI dialog's span, name and list rules, and which pictures and seconds go into a file.
#include "export/AviChoices.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    int pictures = 0, repeats = 0, seconds = 0;
    for (std::int64_t ms = 0; ms < 10000; ms += 66) {
        const CAviSchedule::Slots placed = schedule.Place(ms);
        pictures += placed.output ? 1 : 0;
        repeats += placed.repeats;
        seconds += static_cast<int>(schedule.SoundDue(ms).size());
    }
    EXPECT_NEAR(pictures, 50, 1); // the last one may take the slot at 10 s
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(seconds, 10);
}

// A picture that comes a little early for its slot still fills it (no drop and repeat at the
// source's own rate), a gap is filled with repeated pictures and silent seconds, and a
// fractional rate keeps its exact period instead of drifting by a rounded one.
TEST(AviChoices, ScheduleKeepsPicturesInStepWithTheSound) {
    CAviSchedule same(14.7);
    int pictures = 0;
    for (int n = 0; n < 147; ++n) {
        const auto ms = static_cast<std::int64_t>(n * 1000.0 / 14.7) + (n % 2 == 0 ? -2 : 2);
        const CAviSchedule::Slots placed = same.Place(std::max<std::int64_t>(ms, 0));
        EXPECT_EQ(placed.repeats, 0) << n;
        pictures += placed.output ? 1 : 0;
    }
    EXPECT_EQ(pictures, 147);
    EXPECT_EQ(same.SlotMs(147), 10000);

    CAviSchedule gap(10.0);
    gap.Place(5000);
    EXPECT_EQ(gap.SoundDue(5000), std::vector<std::int64_t>{5000});
    const CAviSchedule::Slots after = gap.Place(8000); // three seconds without pictures
    EXPECT_EQ(after.repeats, 29);
    EXPECT_EQ(gap.SoundDue(8000), (std::vector<std::int64_t>{6000, 7000, 8000}));
}

} // namespace
} // namespace trevix
