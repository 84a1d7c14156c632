#include "codec/Deblocking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace trevix;

namespace {

constexpr int kSize = 32; // two by two macroblocks of luma

// A plane of flat 8 x 8 blocks, each block's value given by blockValue(column, row).
template <typename BlockValue>
std::vector<std::uint8_t> BlockPlane(BlockValue blockValue) {
    std::vector<std::uint8_t> plane(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            plane[y * kSize + x] = static_cast<std::uint8_t>(blockValue(x / 8, y / 8));
    return plane;
}

// The largest step between neighbours in a row, across the whole plane.
int LargestStepAlongRows(const std::vector<std::uint8_t>& plane) {
    int largest = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 1; x < kSize; ++x)
            largest = std::max(largest, std::abs(plane[y * kSize + x] - plane[y * kSize + x - 1]));
    return largest;
}

std::vector<std::uint8_t> Deblocked(std::vector<std::uint8_t> plane, const QuantiserMap& map) {
    CDeblockingFilter filter;
    filter.Apply(PlaneView{plane.data(), kSize, kSize, kSize}, map, 16);
    return plane;
}

} // namespace

TEST(Deblocking, SmallStepsBetweenFlatBlocksAreSmoothedAndRealEdgesKept) {
    const std::vector<int> quantisers(4, 10);
    const QuantiserMap map{quantisers, 2, 2, 2};

    // Blocks alternating by 6 levels: a coding artefact for quantiser 10, smoothed into ramps.
    const auto blocky =
        BlockPlane([](int column, int row) { return 100 + 6 * ((column + row) % 2); });
    const auto smoothed = Deblocked(blocky, map);
    EXPECT_LT(LargestStepAlongRows(smoothed), 4);
    for (const std::uint8_t value : smoothed) {
        EXPECT_GE(value, 100);
        EXPECT_LE(value, 106);
    }

    // A step of 120 levels is part of the scene and stays exactly as it is.
    const auto scene = BlockPlane([](int column, int) { return column < 2 ? 60 : 180; });
    EXPECT_EQ(Deblocked(scene, map), scene);

    // A ramp with a small step at a block edge: only the two pixels at the edge move, towards
    // each other, and never past each other.
    std::vector<std::uint8_t> textured(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            textured[y * kSize + x] = static_cast<std::uint8_t>(100 + 3 * x + (x >= 16) * 12);
    const auto eased = Deblocked(textured, map);
    for (int y = 0; y < kSize; ++y) {
        const int row = y * kSize;
        EXPECT_LT(std::abs(eased[row + 16] - eased[row + 15]),
                  std::abs(textured[row + 16] - textured[row + 15]));
        EXPECT_LE(eased[row + 15], eased[row + 16]);
        for (int x = 0; x < kSize; ++x) {
            if (x % 8 != 7 && x % 8 != 0) {
                EXPECT_EQ(eased[row + x], textured[row + x]) << x << "," << y;
            }
        }
    }
}

TEST(Deblocking, QuantiserMapsThatDoNotCoverThePictureAreHandled) {
    const auto blocky =
        BlockPlane([](int column, int row) { return 100 + 6 * ((column + row) % 2); });
    // A map that claims more than it holds, or a stride shorter than its rows: left as it is.
    const std::vector<int> three(3, 10);
    EXPECT_EQ(Deblocked(blocky, QuantiserMap{three, 2, 2, 2}), blocky);
    EXPECT_EQ(Deblocked(blocky, QuantiserMap{three, 1, 2, 2}), blocky);
    EXPECT_EQ(Deblocked(blocky, QuantiserMap{}), blocky);

    // Values out of range are clamped, positions past the map take its edge.
    const std::vector<int> odd{0, 99, -5, 12};
    const QuantiserMap map{odd, 2, 2, 2};
    EXPECT_EQ(map.At(0, 0), 1);
    EXPECT_EQ(map.At(1, 0), 31);
    EXPECT_EQ(map.At(0, 1), 1);
    EXPECT_EQ(map.At(7, 9), 12);
    EXPECT_EQ(map.At(-3, -3), 1);
    // A map of one macroblock covers a larger plane without reading past its value.
    const std::vector<int> one{10};
    EXPECT_LT(LargestStepAlongRows(Deblocked(blocky, QuantiserMap{one, 1, 1, 1})), 4);
}
