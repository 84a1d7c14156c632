// A decoded picture as the decoders hand it on, and the settings a caller passes with a decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace trevix {

// 24-bit BGR pixels (blue, green, red), rows of width * 3 bytes, top row first, one row after the
// other. The bytes belong to the codec object that decoded them and stay valid until its next
// decode; a receiver that keeps the picture copies it.
struct DecodedFrame {
    std::span<const std::uint8_t> pixels;
    int width = 0;
    int height = 0;

    bool Empty() const { return pixels.empty(); }
    std::size_t Stride() const { return static_cast<std::size_t>(width) * 3; }
    std::span<const std::uint8_t> Row(int y) const {
        return pixels.subspan(static_cast<std::size_t>(y) * Stride(), Stride());
    }
};

// Deinterlacing modes of tall (two-field) pictures.
inline constexpr int kDeinterlaceOff = 0;
inline constexpr int kDeinterlaceFieldDrop = 1;
inline constexpr int kDeinterlaceBlend = 2;
inline constexpr int kDeinterlaceAreaBased = 3;

// The filters one decode applies, already chosen for the moment (the default is what a still
// picture gets with the viewer's default settings).
struct PictureOptions {
    bool deblock = true;                     // deblock MPEG-4 pictures
    int deinterlace = kDeinterlaceAreaBased; // a kDeinterlace mode
    int camFlip = 0; // "CamFlipN" of the channel: 0 normal, 1 upside down, 2 mirror, 3 both
};

} // namespace trevix
