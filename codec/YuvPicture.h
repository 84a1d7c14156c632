// A decoded 4:2:0 picture in three 8-bit planes (luma, then blue and red difference at half
// width and half height), and its conversion to the 24-bit BGR rows the viewer works with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trevix {

// One plane: height rows of width bytes, stride bytes apart.
struct PlaneView {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class YuvPicture {
public:
    // Sizes the planes for width x height (chroma rounded up); contents are kept when the size
    // stays, zeroed when it changes.
    void Prepare(int width, int height);

    PlaneView Luma() { return View(luma_, width_, height_); }
    PlaneView BlueDifference() { return View(blue_, ChromaWidth(), ChromaHeight()); }
    PlaneView RedDifference() { return View(red_, ChromaWidth(), ChromaHeight()); }

    // Studio-range BT.601 to BGR rows of width * 3 bytes, each chroma sample covering two by two
    // pixels; the bottom row first when upsideDown. False, writing nothing, when bgr is smaller
    // than the picture.
    bool ToBgr(std::span<std::uint8_t> bgr, bool upsideDown) const;

private:
    int ChromaWidth() const { return (width_ + 1) / 2; }
    int ChromaHeight() const { return (height_ + 1) / 2; }
    static PlaneView View(std::vector<std::uint8_t>& plane, int width, int height) {
        return {plane.data(), width, height, width};
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> luma_;
    std::vector<std::uint8_t> blue_;
    std::vector<std::uint8_t> red_;
};

} // namespace trevix
