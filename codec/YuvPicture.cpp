#include "codec/YuvPicture.h"

#include "codec/WideLoop.h"

#include <algorithm>

namespace trevix {

namespace {

// BT.601 coefficients in 13-bit fixed point: luma gain 255/219, chroma to red, green and blue.
constexpr int kShift = 13;
constexpr int kRound = 1 << (kShift - 1);
constexpr int kLumaGain = 9539;    // 1.164
constexpr int kRedFromCr = 13075;  // 1.596
constexpr int kGreenFromCb = 3209; // 0.392
constexpr int kGreenFromCr = 6660; // 0.813
constexpr int kBlueFromCb = 16525; // 2.017

inline std::uint8_t ToByte(int scaled) {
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

// One row; pixel x takes chroma sample x / 2.
TREVIX_WIDE_LOOP void ConvertRow(const std::uint8_t* __restrict luma,
                                 const std::uint8_t* __restrict blue,
                                 const std::uint8_t* __restrict red, std::uint8_t* __restrict bgr,
                                 int width) {
    int x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        Lanes y;
        Lanes cb;
        Lanes cr;
        for (int k = 0; k < kLanes; ++k) {
            y[k] = luma[x + k];
            cb[k] = blue[(x + k) / 2];
            cr[k] = red[(x + k) / 2];
        }
        y = (y - 16) * kLumaGain + kRound;
        cb -= 128;
        cr -= 128;
        Lanes b = (y + kBlueFromCb * cb) >> kShift;
        Lanes g = (y - kGreenFromCb * cb - kGreenFromCr * cr) >> kShift;
        Lanes r = (y + kRedFromCr * cr) >> kShift;
        b = b < 0 ? 0 : (b > 255 ? 255 : b);
        g = g < 0 ? 0 : (g > 255 ? 255 : g);
        r = r < 0 ? 0 : (r > 255 ? 255 : r);
        std::uint8_t* out = bgr + 3 * x;
        for (int k = 0; k < kLanes; ++k) {
            out[3 * k] = static_cast<std::uint8_t>(b[k]);
            out[3 * k + 1] = static_cast<std::uint8_t>(g[k]);
            out[3 * k + 2] = static_cast<std::uint8_t>(r[k]);
        }
    }
    for (; x < width; ++x)
        ConvertPixel(luma[x], blue[x / 2], red[x / 2], bgr + 3 * x);
}

} // namespace

void YuvPicture::Prepare(int width, int height) {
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
        const std::size_t chromaRow = static_cast<std::size_t>(y / 2) * chromaWidth;
        const int outRow = upsideDown ? height_ - 1 - y : y;
        ConvertRow(luma_.data() + static_cast<std::size_t>(y) * width_, blue_.data() + chromaRow,
                   red_.data() + chromaRow,
                   bgr.data() + static_cast<std::size_t>(outRow) * rowBytes, width_);
    }
    return true;
}

} // namespace trevix
