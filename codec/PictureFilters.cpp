/*
 * Turns decoded 24-bit BGR pictures into the rows that are shown: it weaves a tall picture whose
 * two fields lie one above the other, deinterlaces it by field drop, blend or area based
 * interpolation, and doubles a single-field picture to full height. Every filter reads its source
 * through PictureRows, so a picture with its fields apart is woven while it is filtered. The byte
 * filters work on eight bytes of a 64-bit word at a time. FilteredPicture owns a decode buffer and
 * a filter buffer: Prepare sizes them and returns the buffer to decode into, Finish deinterlaces
 * tall pictures, and Picture and DoubledPicture choose which buffer is shown.
 */
#include "codec/PictureFilters.h"

#include "codec/WideLoop.h"

#include <cstring>

namespace trevix {

namespace {

// Masks that clear the bits a right shift by one or two moves into a byte from the byte above it
// in the word.
constexpr std::uint64_t kHigh7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh6 = 0x3F3F3F3F3F3F3F3FULL;

// True when both sizes are positive and bytes holds rowsFactor pictures of width * 3 * height
// bytes each.
bool Fits(int width, int height, std::size_t rowsFactor, std::size_t bytes) {
    return width > 0 && height > 0 &&
           bytes >=
               static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height) * rowsFactor;
}

// memcpy reads the eight bytes at any alignment.
std::uint64_t Load(const std::uint8_t* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}
void Store(std::uint8_t* p, std::uint64_t word) {
    std::memcpy(p, &word, sizeof word);
}

// Per-byte floor((a + b) / 2) without carries between the bytes of a word.
std::uint64_t AverageWord(std::uint64_t a, std::uint64_t b) {
    // (a & b) holds the shared bits and (a ^ b) >> 1 half of the differing ones; the mask drops
    // the bit each byte would take from its neighbour. Example a = 3, b = 6: 2 + (5 >> 1) = 4 =
    // floor(9 / 2).
    return (a & b) + ((a ^ b) >> 1 & kHigh7);
}

void AverageRows(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                 std::size_t bytes) {
    std::size_t i = 0;
    // Whole words first, then one by one the bytes left over when bytes is not a multiple of
    // eight.
    for (; i + 8 <= bytes; i += 8)
        Store(out + i, AverageWord(Load(a + i), Load(b + i)));
    for (; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>((a[i] + b[i]) / 2);
}

// floor(a / 2) + floor(b / 2) per byte.
void HalfSumRows(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                 std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
        Store(out + i, (Load(a + i) >> 1 & kHigh7) + (Load(b + i) >> 1 & kHigh7));
    for (; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(a[i] / 2 + b[i] / 2);
}

// floor(a / 4) + floor(c / 2) + floor(b / 4) per byte; the sum stays below 256.
void BlendRows(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below,
               std::uint8_t* out, std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
        Store(out + i, (Load(above + i) >> 2 & kHigh6) + (Load(row + i) >> 1 & kHigh7) +
                           (Load(below + i) >> 2 & kHigh6));
    for (; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(above[i] / 4 + row[i] / 2 + below[i] / 4);
}

// The rows of a picture in display order: those of a woven picture, or those of a tall picture
// whose two fields lie one above the other (row 2i is field row i, row 2i + 1 is row h/2 + i, and
// the last row of an odd height is itself). Reading a tall picture through it saves weaving it
// into a buffer of its own first.
class PictureRows {
public:
    PictureRows(const std::uint8_t* base, std::size_t stride, int height, bool fieldsApart)
        : base_(base), stride_(stride), height_(height), fieldsApart_(fieldsApart) {}

    const std::uint8_t* operator()(int y) const {
        int from = y;
        // Example height 6: y = 1, 3, 5 read rows 3, 4, 5 and y = 2, 4 read rows 1, 2; with height
        // 5, y = 4 reads row 4 itself.
        if (fieldsApart_ && !(height_ % 2 != 0 && y == height_ - 1))
            from = y % 2 == 0 ? y / 2 : height_ / 2 + y / 2;
        return base_ + static_cast<std::size_t>(from) * stride_;
    }

private:
    const std::uint8_t* base_;
    std::size_t stride_;
    int height_;
    bool fieldsApart_;
};

void CopyRows(const PictureRows& row, std::size_t stride, int height, std::uint8_t* dst) {
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + static_cast<std::size_t>(y) * stride, row(y), stride);
}

void FieldDrop(const PictureRows& row, std::size_t stride, int height, std::uint8_t* dst) {
    // Even rows are kept and each odd row is rebuilt from the rows around it; an odd last row has
    // no row below and repeats the one above.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = dst + static_cast<std::size_t>(y) * stride;
        if (y % 2 == 0)
            std::memcpy(out, row(y), stride);
        else if (y + 1 < height)
            AverageRows(row(y - 1), row(y + 1), out, stride);
        else
            std::memcpy(out, row(y - 1), stride);
    }
}

void ImageBlend(const PictureRows& row, std::size_t stride, int height, std::uint8_t* dst) {
    // A one-row picture has no neighbour to blend with and is copied.
    if (height == 1) {
        std::memcpy(dst, row(0), stride);
        return;
    }
    // The first and last rows have one neighbour each and take half of it plus half of themselves;
    // the rows between weigh the row above, themselves and the row below 1 : 2 : 1.
    HalfSumRows(row(0), row(1), dst, stride);
    for (int y = 1; y + 1 < height; ++y)
        BlendRows(row(y - 1), row(y), row(y + 1), dst + static_cast<std::size_t>(y) * stride,
                  stride);
    HalfSumRows(row(height - 2), row(height - 1),
                dst + static_cast<std::size_t>(height - 1) * stride, stride);
}

// The comb loops of the area based interpolation below run on eight lanes where the processor
// has AVX2. Per byte: (b - c)(a - c) - (a - b)^2 * 625 / 4096. The differences fit 16 bits,
// which lets the products be formed as widening 16-bit multiplies.
TREVIX_WIDE_LOOP void CombTerms(const std::uint8_t* a, const std::uint8_t* c, const std::uint8_t* b,
                                std::int32_t* terms, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        // Differences of two bytes lie in -255 .. 255 and fit 16 bits; the square is at most
        // 65025, and times 625 it still fits 32 bits.
        const auto ac = static_cast<std::int16_t>(a[i] - c[i]);
        const auto bc = static_cast<std::int16_t>(b[i] - c[i]);
        const auto ab = static_cast<std::int16_t>(a[i] - b[i]);
        const std::int32_t square = std::int32_t{ab} * ab;
        terms[i] = std::int32_t{bc} * ac - (square * 625 >> 12);
    }
}

// The comb of a pixel weighs its blue, green and red terms 1 : 6 : 3.
TREVIX_WIDE_LOOP void WeighTerms(const std::int32_t* terms, std::int32_t* comb,
                                 std::size_t pixels) {
    // terms holds one value per byte, so x * 3, x * 3 + 1 and x * 3 + 2 are the blue, green and
    // red bytes of pixel x.
    for (std::size_t x = 0; x < pixels; ++x)
        comb[x] = terms[x * 3] + 6 * terms[x * 3 + 1] + 3 * terms[x * 3 + 2];
}

// A pixel of an odd row whose comb sum is high takes the average of the rows above and below;
// the others keep their own value. The choice is spread over a byte mask first, so that the
// blend itself has no branches.
TREVIX_WIDE_LOOP void InterpolateCombed(const std::int32_t* previous, const std::int32_t* current,
                                        const std::int32_t* next, const std::uint8_t* above,
                                        const std::uint8_t* row, const std::uint8_t* below,
                                        std::uint8_t* mask, std::uint8_t* out, std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x) {
        // The comb of the row itself counts twice against those of the rows above and below; the
        // mask is 0xFF for a pixel to interpolate and 0 for one to keep.
        const std::uint8_t combed = previous[x] + 2 * current[x] + next[x] > 2916 ? 0xFF : 0;
        mask[x * 3] = combed;
        mask[x * 3 + 1] = combed;
        mask[x * 3 + 2] = combed;
    }
    for (std::size_t i = 0; i < pixels * 3; ++i) {
        const auto average = static_cast<std::uint8_t>((above[i] + below[i]) >> 1);
        // The mask picks either the average or the pixel's own byte without a branch.
        out[i] = static_cast<std::uint8_t>((average & mask[i]) | (row[i] & ~mask[i]));
    }
}

// Area based interpolation: comb values per pixel of three rows at a time.
class AreaInterpolation {
public:
    AreaInterpolation(int width, int height, const PictureRows& rows)
        : width_(static_cast<std::size_t>(width)), height_(height), stride_(width_ * 3),
          rows_(rows), zeroRow_(stride_, 0), terms_(stride_), mask_(stride_) {}

    void Run(std::uint8_t* dst) {
        // Comb sums per pixel of the row above, the odd row being filtered and the row below.
        std::vector<std::int32_t> previous(width_), current(width_), next(width_);
        for (int y = 0; y < height_; ++y) {
            std::uint8_t* out = dst + static_cast<std::size_t>(y) * stride_;
            const std::uint8_t* row = Row(y);
            // Only odd rows can be interpolated; even rows are copied unchanged.
            if (y % 2 == 0) {
                std::memcpy(out, row, stride_);
                continue;
            }
            // Only the first odd row computes the comb of the row above it; each later one takes
            // it from the previous pass through the swap below.
            if (y == 1)
                Comb(0, previous);
            Comb(y, current);
            // Past the last row Comb gives zeros, so the last odd row of an even height is judged
            // on its own comb and the one above.
            Comb(y + 1, next);
            InterpolateCombed(previous.data(), current.data(), next.data(), Row(y - 1), row,
                              Below(y), mask_.data(), out, width_);
            previous.swap(next); // comb(y + 1) is comb(y' - 1) of the next odd row y' = y + 2
        }
    }

private:
    const std::uint8_t* Row(int y) const { return rows_(y); }
    // The top row has no row above; a row of zeros stands in for it.
    const std::uint8_t* Above(int y) const { return y > 0 ? Row(y - 1) : zeroRow_.data(); }
    // The bottom row stands in for its own missing row below.
    const std::uint8_t* Below(int y) const { return y + 1 < height_ ? Row(y + 1) : Row(y); }

    void Comb(int y, std::vector<std::int32_t>& comb) {
        // Rows past the picture count as not combed at all.
        if (y >= height_) {
            std::fill(comb.begin(), comb.end(), 0);
            return;
        }
        CombTerms(Above(y), Row(y), Below(y), terms_.data(), stride_);
        WeighTerms(terms_.data(), comb.data(), width_);
    }

    std::size_t width_;
    int height_;
    std::size_t stride_;
    // A reference only: the PictureRows passed in must live as long as this object.
    const PictureRows& rows_;
    std::vector<std::uint8_t> zeroRow_;
    std::vector<std::int32_t> terms_;
    std::vector<std::uint8_t> mask_;
};

} // namespace

namespace {

bool DeinterlaceRows(int mode, int width, std::span<const std::uint8_t> source,
                     std::span<std::uint8_t> destination, int height, bool fieldsApart) {
    // Both buffers must hold a whole picture of width * 3 * height bytes; a smaller one fails
    // before any byte is written.
    if (!Fits(width, height, 1, source.size()) || !Fits(width, height, 1, destination.size()))
        return false;
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    const PictureRows rows(source.data(), stride, height, fieldsApart);
    switch (mode) {
    case kDeinterlaceFieldDrop:
        FieldDrop(rows, stride, height, destination.data());
        break;
    case kDeinterlaceBlend:
        ImageBlend(rows, stride, height, destination.data());
        break;
    case kDeinterlaceAreaBased:
        AreaInterpolation(width, height, rows).Run(destination.data());
        break;
    // Off and any unknown mode copy the rows in display order, which weaves a picture whose fields
    // lie apart.
    default:
        CopyRows(rows, stride, height, destination.data());
        break;
    }
    return true;
}

} // namespace

// Weaving is the Off mode over a picture with its fields apart; Deinterlace below takes rows
// already woven, DeinterlaceFields a picture with its fields apart.
bool WeaveFields(int width, int height, std::span<const std::uint8_t> source,
                 std::span<std::uint8_t> destination) {
    return DeinterlaceRows(kDeinterlaceOff, width, source, destination, height, true);
}

bool Deinterlace(int mode, int width, std::span<const std::uint8_t> source,
                 std::span<std::uint8_t> destination, int height) {
    return DeinterlaceRows(mode, width, source, destination, height, false);
}

bool DeinterlaceFields(int mode, int width, std::span<const std::uint8_t> source,
                       std::span<std::uint8_t> destination, int height) {
    return DeinterlaceRows(mode, width, source, destination, height, true);
}

bool DoubleLines(int width, int height, std::span<const std::uint8_t> source,
                 std::span<std::uint8_t> destination) {
    // The destination must hold twice the rows of the source.
    if (!Fits(width, height, 1, source.size()) || !Fits(width, height, 2, destination.size()))
        return false;
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // Source row i becomes rows 2i and 2i + 1, the second being the average of rows i and i + 1;
    // the last row is repeated. Example: height 3 gives 6 rows, row 5 a copy of source row 2.
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* row = source.data() + static_cast<std::size_t>(i) * stride;
        std::uint8_t* out = destination.data() + 2 * static_cast<std::size_t>(i) * stride;
        std::memcpy(out, row, stride);
        if (i + 1 < height)
            AverageRows(row, row + stride, out + stride, stride);
        else
            std::memcpy(out + stride, row, stride);
    }
    return true;
}

std::size_t FilteredPicture::PictureBytes() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3;
}

std::span<std::uint8_t> FilteredPicture::Prepare(int width, int height) {
    // Every Prepare hides the previous picture, so Picture stays empty until Finish follows a
    // successful decode.
    valid_ = false;
    doubled_ = false;
    shownFromFilter_ = false;
    if (width <= 0 || height <= 0) {
        Release();
        return {};
    }
    // Buffers are reallocated only when the size changes; the same size reuses them as they are.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        const std::size_t bytes = PictureBytes();
        picture_.assign(bytes, 0);
        // A single-field picture needs a filter buffer twice its size for the doubled rows, a tall
        // picture one of its own size to deinterlace into, and a smaller picture none.
        if (IsSingleField(width, height))
            filter_.assign(2 * bytes, 0);
        else if (height >= kInterlacedMinHeight)
            filter_.assign(bytes, 0);
        else
            filter_.clear();
    }
    return picture_;
}

void FilteredPicture::Finish(int deinterlaceMode) {
    if (picture_.empty())
        return;
    valid_ = true;
    // Pictures lower than kInterlacedMinHeight are shown as decoded.
    if (height_ < kInterlacedMinHeight)
        return;
    // When the filter buffer is too small for the picture, DeinterlaceFields fails and the decoded
    // buffer is shown instead.
    shownFromFilter_ = DeinterlaceFields(deinterlaceMode, width_, picture_, filter_, height_);
}

DecodedFrame FilteredPicture::Picture() const {
    if (!valid_)
        return {};
    // Only PictureBytes are returned, even from the filter buffer, which may be twice as large.
    const std::vector<std::uint8_t>& shown = shownFromFilter_ ? filter_ : picture_;
    return DecodedFrame{std::span<const std::uint8_t>(shown.data(), PictureBytes()), width_,
                        height_};
}

DecodedFrame FilteredPicture::DoubledPicture() {
    if (!valid_ || !IsSingleField(width_, height_))
        return Picture();
    // The doubled rows are computed once per decoded picture; Prepare clears doubled_ for the next
    // one.
    if (!doubled_)
        doubled_ = DoubleLines(width_, height_, picture_, filter_);
    return DecodedFrame{filter_, width_, height_ * 2};
}

void FilteredPicture::Release() {
    width_ = height_ = 0;
    picture_ = {};
    filter_ = {};
    valid_ = doubled_ = shownFromFilter_ = false;
}

} // namespace trevix
