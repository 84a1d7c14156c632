#include "codec/Deblocking.h"

#include "codec/WideLoop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace trevix {

namespace {

constexpr int kBlockSize = 8;
constexpr int kEdgeReach = 5;   // pixels read on each side of an edge
constexpr int kRowsAround = 10; // v0 .. v9, the edge lies between v4 and v5
constexpr int kFlatStep = 2;    // neighbours this close count as one flat step
constexpr int kSmoothSteps = 6; // this many flat steps of nine make the region smooth
constexpr int kMaxQuantiser = 31;

// Pixels along an edge filtered in one call: fixed-size rows let the loop run on vector lanes.
constexpr int kSpan = 32;

// The pixels of one edge, kSpan of them along it: the ten rows v0 .. v9 across the edge, the
// quantiser of each pixel, and the rows v1 .. v8 after filtering.
struct EdgeSpan {
    std::uint8_t around[kRowsAround][kSpan];
    std::uint8_t quantisers[kSpan];
    std::uint8_t filtered[kRowsAround - 2][kSpan];
};

// Eight pixels at once, in 16-bit lanes of one 16-byte vector.
constexpr int kLanes = 8;
using Lanes = std::int16_t __attribute__((vector_size(2 * kLanes)));
using ByteLanes = std::uint8_t __attribute__((vector_size(kLanes)));

inline Lanes Load(const std::uint8_t* bytes) {
    ByteLanes loaded;
    std::memcpy(&loaded, bytes, sizeof loaded);
    return __builtin_convertvector(loaded, Lanes);
}

inline void Store(Lanes lanes, std::uint8_t* bytes) {
    const ByteLanes narrowed = __builtin_convertvector(lanes, ByteLanes);
    std::memcpy(bytes, &narrowed, sizeof narrowed);
}

inline Lanes Min(Lanes a, Lanes b) {
    return a < b ? a : b;
}
inline Lanes Max(Lanes a, Lanes b) {
    return a > b ? a : b;
}
inline Lanes Abs(Lanes a) {
    return a < 0 ? -a : a;
}
// 1 in each lane where neighbours a and b count as a flat step, else 0.
inline Lanes FlatStep(Lanes a, Lanes b) {
    return Abs(a - b) <= kFlatStep ? Lanes{} + 1 : Lanes{};
}

// Each output lies between the inputs it is made of, so every value fits 16 bits and every
// result a byte.
TREVIX_WIDE_LOOP void FilterEdge(EdgeSpan& span) {
    for (int x = 0; x < kSpan; x += kLanes) {
        const Lanes v0 = Load(&span.around[0][x]);
        const Lanes v1 = Load(&span.around[1][x]);
        const Lanes v2 = Load(&span.around[2][x]);
        const Lanes v3 = Load(&span.around[3][x]);
        const Lanes v4 = Load(&span.around[4][x]);
        const Lanes v5 = Load(&span.around[5][x]);
        const Lanes v6 = Load(&span.around[6][x]);
        const Lanes v7 = Load(&span.around[7][x]);
        const Lanes v8 = Load(&span.around[8][x]);
        const Lanes v9 = Load(&span.around[9][x]);
        const Lanes qp = Load(&span.quantisers[x]);

        const Lanes flatSteps = FlatStep(v0, v1) + FlatStep(v1, v2) + FlatStep(v2, v3) +
                                FlatStep(v3, v4) + FlatStep(v4, v5) + FlatStep(v5, v6) +
                                FlatStep(v6, v7) + FlatStep(v7, v8) + FlatStep(v8, v9);
        const auto smoothRegion = flatSteps >= kSmoothSteps;

        // Smooth region: a 9-tap low-pass (1 1 2 2 4 2 2 1 1) / 16 over v1 .. v8, the pixels
        // beyond them standing in as p0 and p9 unless they lie across a step.
        const Lanes low = Min(Min(Min(v1, v2), Min(v3, v4)), Min(Min(v5, v6), Min(v7, v8)));
        const Lanes high = Max(Max(Max(v1, v2), Max(v3, v4)), Max(Max(v5, v6), Max(v7, v8)));
        const auto lowPass = smoothRegion & (high - low < 2 * qp);
        const Lanes p0 = Abs(v1 - v0) < qp ? v0 : v1;
        const Lanes p9 = Abs(v8 - v9) < qp ? v9 : v8;
        const Lanes s1 = (6 * p0 + 4 * v1 + 2 * v2 + 2 * v3 + v4 + v5 + 8) >> 4;
        const Lanes s2 = (4 * p0 + 2 * v1 + 4 * v2 + 2 * v3 + 2 * v4 + v5 + v6 + 8) >> 4;
        const Lanes s3 = (2 * p0 + 2 * v1 + 2 * v2 + 4 * v3 + 2 * v4 + 2 * v5 + v6 + v7 + 8) >> 4;
        const Lanes s4 = (p0 + v1 + 2 * v2 + 2 * v3 + 4 * v4 + 2 * v5 + 2 * v6 + v7 + v8 + 8) >> 4;
        const Lanes s5 = (v1 + v2 + 2 * v3 + 2 * v4 + 4 * v5 + 2 * v6 + 2 * v7 + v8 + p9 + 8) >> 4;
        const Lanes s6 = (v2 + v3 + 2 * v4 + 2 * v5 + 4 * v6 + 2 * v7 + 2 * v8 + 2 * p9 + 8) >> 4;
        const Lanes s7 = (v3 + v4 + 2 * v5 + 2 * v6 + 4 * v7 + 2 * v8 + 4 * p9 + 8) >> 4;
        const Lanes s8 = (v4 + v5 + 2 * v6 + 2 * v7 + 4 * v8 + 6 * p9 + 8) >> 4;

        // Elsewhere: the edge's high-frequency energy a0 (eight times the standard's) is lowered
        // to that of the blocks on either side, and v4, v5 move by 5/8 of the change, never past
        // each other's midpoint. An edge with |a0| / 8 of a quantiser or more is a real one.
        const Lanes a0 = 2 * v3 - 5 * v4 + 5 * v5 - 2 * v6;
        const Lanes a1 = 2 * v1 - 5 * v2 + 5 * v3 - 2 * v4;
        const Lanes a2 = 2 * v5 - 5 * v6 + 5 * v7 - 2 * v8;
        const Lanes energy = Abs(a0);
        const auto softEdge = (smoothRegion == 0) & (energy < 8 * qp);
        const Lanes lowered = Min(energy, Min(Abs(a1), Abs(a2)));
        const Lanes shift = (5 * (energy - lowered) + 32) >> 6;
        const Lanes signedShift = a0 > 0 ? -shift : shift;
        const Lanes half = (v4 - v5) / 2;
        const Lanes move =
            half >= 0 ? Max(Lanes{}, Min(signedShift, half)) : Min(Lanes{}, Max(signedShift, half));
        const Lanes d = softEdge ? move : Lanes{};

        Store(lowPass ? s1 : v1, &span.filtered[0][x]);
        Store(lowPass ? s2 : v2, &span.filtered[1][x]);
        Store(lowPass ? s3 : v3, &span.filtered[2][x]);
        Store(lowPass ? s4 : v4 - d, &span.filtered[3][x]);
        Store(lowPass ? s5 : v5 + d, &span.filtered[4][x]);
        Store(lowPass ? s6 : v6, &span.filtered[5][x]);
        Store(lowPass ? s7 : v7, &span.filtered[6][x]);
        Store(lowPass ? s8 : v8, &span.filtered[7][x]);
    }
}

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// One 8 x 8 tile turned over its diagonal by three rounds of interleaving: bytes of row pairs,
// then pairs of rows, then quads, after which each half vector holds one column.
void TransposeTile(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* destination,
                   std::size_t destinationStride) {
    Bytes16 rows[kBlockSize];
    for (int i = 0; i < kBlockSize; ++i) {
        rows[i] = Bytes16{};
        std::memcpy(&rows[i], source + i * sourceStride, kBlockSize);
    }
    Bytes16 pairs[4];
    for (int i = 0; i < 4; ++i)
        pairs[i] = __builtin_shufflevector(rows[2 * i], rows[2 * i + 1], 0, 16, 1, 17, 2, 18, 3, 19,
                                           4, 20, 5, 21, 6, 22, 7, 23);
    Bytes16 quads[4];
    for (int i = 0; i < 2; ++i) {
        quads[2 * i] = __builtin_shufflevector(pairs[2 * i], pairs[2 * i + 1], 0, 1, 16, 17, 2, 3,
                                               18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
        quads[2 * i + 1] = __builtin_shufflevector(pairs[2 * i], pairs[2 * i + 1], 8, 9, 24, 25, 10,
                                                   11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31);
    }
    for (int i = 0; i < 2; ++i) {
        const Bytes16 low = __builtin_shufflevector(quads[i], quads[i + 2], 0, 1, 2, 3, 16, 17, 18,
                                                    19, 4, 5, 6, 7, 20, 21, 22, 23);
        const Bytes16 high = __builtin_shufflevector(quads[i], quads[i + 2], 8, 9, 10, 11, 24, 25,
                                                     26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
        const auto* lowBytes = reinterpret_cast<const std::uint8_t*>(&low);
        const auto* highBytes = reinterpret_cast<const std::uint8_t*>(&high);
        std::memcpy(destination + (4 * i) * destinationStride, lowBytes, kBlockSize);
        std::memcpy(destination + (4 * i + 1) * destinationStride, lowBytes + kBlockSize,
                    kBlockSize);
        std::memcpy(destination + (4 * i + 2) * destinationStride, highBytes, kBlockSize);
        std::memcpy(destination + (4 * i + 3) * destinationStride, highBytes + kBlockSize,
                    kBlockSize);
    }
}

// destination (source.width rows of source.height pixels) = source turned over its diagonal:
// whole 8 x 8 tiles at once, the pixels of a part tile at the right or bottom one by one.
void Transpose(const PlaneView& source, const PlaneView& destination) {
    const auto sourceStride = static_cast<std::size_t>(source.stride);
    const auto destinationStride = static_cast<std::size_t>(destination.stride);
    for (int tileY = 0; tileY < source.height; tileY += kBlockSize)
        for (int tileX = 0; tileX < source.width; tileX += kBlockSize) {
            const std::uint8_t* from = source.pixels + tileY * sourceStride + tileX;
            std::uint8_t* to = destination.pixels + tileX * destinationStride + tileY;
            if (tileY + kBlockSize <= source.height && tileX + kBlockSize <= source.width) {
                TransposeTile(from, sourceStride, to, destinationStride);
                continue;
            }
            const int height = std::min(kBlockSize, source.height - tileY);
            const int width = std::min(kBlockSize, source.width - tileX);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    to[x * destinationStride + y] = from[y * sourceStride + x];
        }
}

} // namespace

bool QuantiserMap::Complete() const {
    return columns > 0 && rows > 0 && stride >= columns &&
           values.size() >= static_cast<std::size_t>(rows - 1) * stride + columns;
}

int QuantiserMap::At(int column, int row) const {
    column = std::clamp(column, 0, columns - 1);
    row = std::clamp(row, 0, rows - 1);
    return std::clamp(values[static_cast<std::size_t>(row) * stride + column], 1, kMaxQuantiser);
}

template <typename QuantiserOf>
void CDeblockingFilter::FilterEdgesAcrossRows(PlaneView plane, int macroblockSize,
                                              QuantiserOf quantiserOf) {
    auto row = [&](int y) { return plane.pixels + static_cast<std::size_t>(y) * plane.stride; };
    quantisers_.resize(static_cast<std::size_t>(plane.width));
    EdgeSpan span{};
    // Edges run top to bottom, each seeing the rows the one above it has filtered.
    for (int edge = kBlockSize; edge + kEdgeReach <= plane.height; edge += kBlockSize) {
        for (int start = 0; start < plane.width; start += macroblockSize)
            std::memset(&quantisers_[start],
                        quantiserOf(start / macroblockSize, edge / macroblockSize),
                        std::min(macroblockSize, plane.width - start));
        const int top = edge - kEdgeReach;
        for (int start = 0; start < plane.width; start += kSpan) {
            const auto count = static_cast<std::size_t>(std::min(kSpan, plane.width - start));
            for (int i = 0; i < kRowsAround; ++i)
                std::memcpy(span.around[i], row(top + i) + start, count);
            std::memcpy(span.quantisers, &quantisers_[start], count);
            FilterEdge(span);
            for (int i = 0; i < kRowsAround - 2; ++i)
                std::memcpy(row(top + 1 + i) + start, span.filtered[i], count);
        }
    }
}

void CDeblockingFilter::Apply(PlaneView plane, const QuantiserMap& quantisers, int macroblockSize) {
    if (plane.pixels == nullptr || plane.width <= 0 || plane.height <= 0 || macroblockSize <= 0 ||
        !quantisers.Complete())
        return;
    FilterEdgesAcrossRows(plane, macroblockSize,
                          [&](int along, int across) { return quantisers.At(along, across); });
    // Edges across columns: the same filter over the turned plane, then turned back.
    transposed_.resize(static_cast<std::size_t>(plane.width) * plane.height);
    const PlaneView turned{transposed_.data(), plane.height, plane.width, plane.height};
    Transpose(plane, turned);
    FilterEdgesAcrossRows(turned, macroblockSize,
                          [&](int along, int across) { return quantisers.At(across, along); });
    Transpose(turned, plane);
}

void CDeblockingFilter::Apply(YuvPicture& picture, const QuantiserMap& quantisers) {
    constexpr int kLumaMacroblock = 16;
    constexpr int kChromaMacroblock = 8;
    Apply(picture.Luma(), quantisers, kLumaMacroblock);
    Apply(picture.BlueDifference(), quantisers, kChromaMacroblock);
    Apply(picture.RedDifference(), quantisers, kChromaMacroblock);
}

} // namespace trevix
