/*
 * Converts a 4:2:0 picture held in three byte planes to 24-bit BGR rows with BT.601 studio-range
 * integer arithmetic. Prepare sizes the planes, callers fill them through the plane views, and
 * ToBgr walks the rows, handing each luma row and chroma row y / 2 to ConvertRow. ConvertRow
 * converts eight pixels per step in vector lanes and finishes the rest one at a time through
 * ConvertPixel, which uses the same constants and the same shift-then-clamp, so both paths give
 * the same bytes.
 */
#include "codec/YuvPicture.h"

#include "codec/WideLoop.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace trevix {

namespace {

// BT.601 coefficients in 13-bit fixed point: luma gain 255/219, chroma to red, green and blue.
constexpr int kShift = 13;
// Added once to the luma term so the final shift by 13 rounds to nearest: luma 235 with neutral
// chroma gives (219 * 9539 + 4096) >> 13 = 255, luma 16 gives 4096 >> 13 = 0.
constexpr int kRound = 1 << (kShift - 1);
constexpr int kLumaGain = 9539;    // 1.164
constexpr int kRedFromCr = 13075;  // 1.596
constexpr int kGreenFromCb = 3209; // 0.392
constexpr int kGreenFromCr = 6660; // 0.813
constexpr int kBlueFromCb = 16525; // 2.017

inline std::uint8_t ToByte(int scaled) {
    // The shift comes before the clamp, so negative sums become 0 and sums past 255 become 255.
    return static_cast<std::uint8_t>(std::clamp(scaled >> kShift, 0, 255));
}

inline void ConvertPixel(int luma, int blue, int red, std::uint8_t* bgr) {
    const int y = (luma - 16) * kLumaGain + kRound;
    const int cb = blue - 128;
    const int cr = red - 128;
    bgr[0] = ToByte(y + kBlueFromCb * cb);
    bgr[1] = ToByte(y - kGreenFromCb * cb - kGreenFromCr * cr);
    bgr[2] = ToByte(y + kRedFromCr * cr);
}

// Eight pixels at once in 32-bit lanes, which the compiler maps onto the vector unit.
constexpr int kLanes = 8;
using Lanes = std::int32_t __attribute__((vector_size(4 * kLanes)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));

// Eight bytes from bytes, or four each given twice.
inline Bytes8 LoadEight(const std::uint8_t* bytes) {
    Bytes8 loaded;
    std::memcpy(&loaded, bytes, sizeof loaded);
    return loaded;
}
inline Bytes8 LoadFourTwice(const std::uint8_t* bytes) {
    Bytes8 loaded{};
    std::memcpy(&loaded, bytes, 4);
    // Each of the four chroma samples is repeated, c0 c0 c1 c1 c2 c2 c3 c3, because one sample
    // covers two neighbouring pixels.
    return __builtin_shufflevector(loaded, loaded, 0, 0, 1, 1, 2, 2, 3, 3);
}

// The low byte of each lane of values already within 0-255, which comes first in memory.
static_assert(std::endian::native == std::endian::little);
inline Bytes8 LowBytes(const Lanes& values) {
    Bytes32 bytes;
    std::memcpy(&bytes, &values, sizeof bytes);
    // On little-endian lanes byte 4k is the low byte of lane k, so this packs the eight results
    // into eight bytes.
    return __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12, 16, 20, 24, 28);
}

// One row; pixel x takes chroma sample x / 2.
TREVIX_WIDE_LOOP void ConvertRow(const std::uint8_t* __restrict luma,
                                 const std::uint8_t* __restrict blue,
                                 const std::uint8_t* __restrict red, std::uint8_t* __restrict bgr,
                                 int width) {
    int x = 0;
    // Whole blocks of eight only; with width 13 the block covers pixels 0 to 7 and the scalar loop
    // below does 8 to 12.
    for (; x + kLanes <= width; x += kLanes) {
        const Lanes y =
            (__builtin_convertvector(LoadEight(luma + x), Lanes) - 16) * kLumaGain + kRound;
        const Lanes cb = __builtin_convertvector(LoadFourTwice(blue + x / 2), Lanes) - 128;
        const Lanes cr = __builtin_convertvector(LoadFourTwice(red + x / 2), Lanes) - 128;
        Lanes b = (y + kBlueFromCb * cb) >> kShift;
        Lanes g = (y - kGreenFromCb * cb - kGreenFromCr * cr) >> kShift;
        Lanes r = (y + kRedFromCr * cr) >> kShift;
        b = b < 0 ? 0 : (b > 255 ? 255 : b);
        g = g < 0 ? 0 : (g > 255 ? 255 : g);
        r = r < 0 ? 0 : (r > 255 ? 255 : r);
        // Interleaved: blue, green, red of each pixel in turn, 24 bytes.
        const Bytes8 blues = LowBytes(b);
        const Bytes8 greens = LowBytes(g);
        const Bytes8 reds = LowBytes(r);
        const Bytes16 blueGreen = __builtin_shufflevector(blues, greens, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                          9, 10, 11, 12, 13, 14, 15);
        const Bytes16 redRed =
            __builtin_shufflevector(reds, reds, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
        // blueGreen holds b0..b7 then g0..g7 and redRed starts with r0..r7 at index 16, so 0, 8,
        // 16 is pixel 0; this takes pixels 0 to 4 and the blue of pixel 5, and second supplies
        // green and red of pixel 5 and pixels 6 and 7.
        const Bytes16 first = __builtin_shufflevector(blueGreen, redRed, 0, 8, 16, 1, 9, 17, 2, 10,
                                                      18, 3, 11, 19, 4, 12, 20, 5);
        const Bytes8 second =
            __builtin_shufflevector(blueGreen, redRed, 13, 21, 6, 14, 22, 7, 15, 23);
        std::memcpy(bgr + 3 * x, &first, sizeof first);
        std::memcpy(bgr + 3 * x + sizeof first, &second, sizeof second);
    }
    for (; x < width; ++x)
        ConvertPixel(luma[x], blue[x / 2], red[x / 2], bgr + 3 * x);
}

} // namespace

void YuvPicture::Prepare(int width, int height) {
    // Negative sizes become 0, which leaves empty planes and makes ToBgr return false.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    const auto chroma = static_cast<std::size_t>(ChromaWidth()) * ChromaHeight();
    luma_.assign(static_cast<std::size_t>(width) * height, 0);
    blue_.assign(chroma, 0);
    red_.assign(chroma, 0);
}

bool YuvPicture::ToBgr(std::span<std::uint8_t> bgr, bool upsideDown) const {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    if (width_ == 0 || height_ == 0 || bgr.size() < rowBytes * height_)
        return false;
    const auto chromaWidth = static_cast<std::size_t>(ChromaWidth());
    for (int y = 0; y < height_; ++y) {
        // Two luma rows share one chroma row.
        const std::size_t chromaRow = static_cast<std::size_t>(y / 2) * chromaWidth;
        // Flipping only changes where the row is written; the source rows are still read top to
        // bottom.
        const int outRow = upsideDown ? height_ - 1 - y : y;
        ConvertRow(luma_.data() + static_cast<std::size_t>(y) * width_, blue_.data() + chromaRow,
                   red_.data() + chromaRow,
                   bgr.data() + static_cast<std::size_t>(outRow) * rowBytes, width_);
    }
    return true;
}

} // namespace trevix
