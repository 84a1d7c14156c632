/*
 * Checks how ResolveDeinterlaceMode turns the automatic setting into a concrete mode for each play
 * state, and when DeblockingWanted is true.
 */
#include "recorder/PictureFilterChoice.h"

#include <gtest/gtest.h>

namespace trevix {
namespace {

TEST(PictureFilterChoice, AutomaticDeinterlacingBlendsOnlyAtQuickForwardSpeeds) {
    for (const PlayState state : {kPlayNormal, kPlayFast2, kPlayFast16, kPlayFastReverse16})
        EXPECT_EQ(ResolveDeinterlaceMode(kDeinterlaceAutomatic, state), kDeinterlaceBlend) << state;
    // Every other state listed by number resolves to area-based, while an explicit setting such as
    // field drop comes back unchanged.
    for (const PlayState state : {1, 2, 5, 6, 8, 9, 10, 11, 12})
        EXPECT_EQ(ResolveDeinterlaceMode(kDeinterlaceAutomatic, state), kDeinterlaceAreaBased)
            << state;
    EXPECT_EQ(ResolveDeinterlaceMode(kDeinterlaceFieldDrop, kPlayNormal), kDeinterlaceFieldDrop);
}

TEST(PictureFilterChoice, DeblockingBySettingOrExceptAtNormalAndFastestSpeeds) {
    for (PlayState state = kPlayStopped; state <= kPlayFastReverse16; ++state) {
        EXPECT_TRUE(DeblockingWanted(true, state));
        // With the setting on, every state wants deblocking. With it off, each state except 3, 7
        // and 13 does.
        EXPECT_EQ(DeblockingWanted(false, state), state != 3 && state != 7 && state != 13) << state;
    }
}

} // namespace
} // namespace trevix
