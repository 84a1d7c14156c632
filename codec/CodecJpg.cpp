/*
 * Decodes JPEG picture blocks into a BGR picture through the turbojpeg library, and encodes BGR
 * pictures back into JPEG files that carry a block's leading segments. Decode keeps the block's
 * APP0, APP1 and comment segments, reads the header and decodes into the prepared picture,
 * flipping or mirroring it as the options ask, then finishes it with the picture filters. Encode
 * compresses into a buffer kept between calls, drops the encoder's leading segments and puts the
 * block's in their place. SaveJpegFile doubles single-field pictures before encoding and writes
 * the result; both library handles come from Create, which the constructor runs.
 */
#include "codec/CodecJpg.h"

#include "codec/PictureBlock.h"
#include "platform/TraceLog.h"

#include <algorithm>
#include <fstream>
#include <turbojpeg.h>

namespace trevix {

namespace {

// Swaps pixels from the two ends of each row until the pointers meet, so an odd width keeps its
// middle pixel; for width 3, left starts at 0 and right at 6, one swap, then both reach 3 and
// stop.
void MirrorInPlace(std::span<std::uint8_t> pixels, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* left = pixels.data() + static_cast<std::size_t>(y) * stride;
        std::uint8_t* right = left + stride - 3;
        for (; left < right; left += 3, right -= 3) {
            std::swap_ranges(left, left + 3, right);
        }
    }
}

void Assign(std::vector<std::uint8_t>& copy, std::span<const std::uint8_t> segment) {
    copy.assign(segment.begin(), segment.end());
}

} // namespace

void CCodecJpg::HandleCloser::operator()(void* handle) const {
    if (handle != nullptr)
        tjDestroy(handle);
}

CCodecJpg::CCodecJpg() {
    Create();
}

CCodecJpg::~CCodecJpg() = default;

bool CCodecJpg::Create() {
    if (!decoder_) {
        decoder_.reset(tjInitDecompress());
        // createFailed_ is still false on the first failure, so the trace appears once and later
        // Create calls that fail again stay silent.
        if (!decoder_ && !createFailed_)
            TRACE("Fail to create Jpeg Decoder");
    }
    if (!encoder_) {
        encoder_.reset(tjInitCompress());
        if (!encoder_ && !createFailed_)
            TRACE("Fail to create Jpeg Encoder");
    }
    createFailed_ = !decoder_ || !encoder_;
    return !createFailed_;
}

// A header read that fails half-way can leave the library's decompressor in a state where
// every later call fails; a fresh one costs little.
void CCodecJpg::ResetDecoder() {
    decoder_.reset(tjInitDecompress());
}

bool CCodecJpg::Decode(std::span<const std::uint8_t> block, const PictureOptions& options) {
    picture_.Prepare(picture_.Width(), picture_.Height()); // the last picture is gone
    const LeadingSegments segments = WalkLeadingSegments(block);
    // The segments are copied before any check, so a block that then fails to decode still
    // replaces the segments kept from the previous picture.
    Assign(app0_, segments.app0);
    Assign(app1_, segments.app1);
    Assign(comment_, segments.comment);
    if (!decoder_ || block.size() < 4)
        return false;

    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(decoder_.get(), block.data(), static_cast<unsigned long>(block.size()),
                            &width, &height, &subsampling, &colourspace) != 0) {
        ResetDecoder();
        return false;
    }
    // Refused without ResetDecoder, because the header read itself succeeded and the decompressor
    // is still usable.
    if (width <= 0 || height <= 0 || width > kMaxPictureWidth || height > kMaxPictureHeight)
        return false;

    const std::span<std::uint8_t> target = picture_.Prepare(width, height);
    // camFlip 1 and 3 flip rows during decoding; 2 and 3 mirror afterwards, so 3 turns the picture
    // by 180 degrees.
    const bool upsideDown = options.camFlip == 1 || options.camFlip == 3;
    // Recorders write baseline pictures; a progressive one with thousands of scans (a damaged or
    // hostile card) would take seconds each, so such pictures are refused.
    const int flags = (upsideDown ? TJFLAG_BOTTOMUP : 0) | TJFLAG_LIMITSCANS;
    // The pitch is width * 3 with no row padding, which matches the span Prepare returned for this
    // size.
    if (tjDecompress2(decoder_.get(), block.data(), static_cast<unsigned long>(block.size()),
                      target.data(), width, width * 3, height, TJPF_BGR, flags) != 0) {
        // A picture that decoded with warnings (a cut-short file) is still shown; a fatal
        // error is not.
        if (tjGetErrorCode(decoder_.get()) != TJERR_WARNING) {
            ResetDecoder();
            return false;
        }
    }
    if (options.camFlip == 2 || options.camFlip == 3)
        MirrorInPlace(target, width, height);
    picture_.Finish(options.deinterlace);
    return true;
}

void CCodecJpg::TurboBufferFree::operator()(unsigned char* buffer) const {
    tjFree(buffer);
}

unsigned char* CCodecJpg::CompressBuffer(int width, int height) {
    const unsigned long needed = tjBufSize(width, height, TJSAMP_420);
    // tjBufSize answers -1 for sizes it cannot bound.
    if (needed == static_cast<unsigned long>(-1))
        return nullptr;
    // The buffer only grows: after a 720 x 576 picture, a 352 x 288 one reuses it. If tjAlloc
    // fails, capacity drops to 0 and null is returned.
    if (needed > compressedCapacity_) {
        compressed_.reset(tjAlloc(static_cast<int>(needed)));
        compressedCapacity_ = compressed_ ? needed : 0;
    }
    return compressed_.get();
}

bool CCodecJpg::Encode(std::span<const std::uint8_t> block, int width, int height,
                       std::span<const std::uint8_t> picture, int quality) {
    // Cleared first, so EncodedData is empty after any failed call.
    output_.clear();
    if (!encoder_ || width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
        picture.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        return false;
    unsigned char* compressed = CompressBuffer(width, height);
    if (compressed == nullptr)
        return false;
    // The buffer holds the worst case, so the encoder never needs to grow it.
    unsigned long compressedSize = compressedCapacity_;
    const int result =
        tjCompress2(encoder_.get(), picture.data(), width, width * 3, height, TJPF_BGR, &compressed,
                    &compressedSize, TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_NOREALLOC);
    // Fewer than 4 bytes cannot hold a start marker and anything after it.
    if (result != 0 || compressedSize < 4)
        return false;
    const std::span<const std::uint8_t> file(compressed, compressedSize);
    // The encoder's own leading segments are replaced by the block's.
    const auto rest = file.subspan(WalkLeadingSegments(file).end);
    const LeadingSegments segments = WalkLeadingSegments(block);

    output_.reserve(2 + segments.app0.size() + segments.app1.size() + segments.comment.size() +
                    rest.size());
    // The start marker is written again because rest begins after the encoder's own marker and
    // leading segments.
    output_.push_back(0xFF);
    output_.push_back(0xD8);
    for (const auto segment : {segments.app0, segments.app1, segments.comment})
        output_.insert(output_.end(), segment.begin(), segment.end());
    output_.insert(output_.end(), rest.begin(), rest.end());
    return true;
}

bool CCodecJpg::SaveJpegFile(int height, int width, std::span<const std::uint8_t> picture,
                             int quality, std::span<const std::uint8_t> block,
                             const std::filesystem::path& path) {
    bool encoded = false;
    if (width > 0 && height > 0 && IsSingleField(width, height)) {
        // Six bytes per pixel are twice the rows at three bytes each; a 720 x 288 field needs
        // 1,244,160 bytes and is encoded as 720 x 576.
        doubled_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 6);
        encoded = DoubleLines(width, height, picture, doubled_) &&
                  Encode(block, width, height * 2, doubled_, quality);
    } else {
        encoded = Encode(block, width, height, picture, quality);
    }
    if (!encoded)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(output_.data()),
              static_cast<std::streamsize>(output_.size()));
    out.close();
    // A file that could not be opened makes the write fail, so good() after close reports open,
    // write and close errors alike.
    return out.good();
}

} // namespace trevix
