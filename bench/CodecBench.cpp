// Decoding speed of the MPEG-4 and JPEG wrappers against bare library loops over the same data,
// each with and without the weaving and deinterlacing the wrapper runs on 720 x 480 pictures.
#include "codec/CodecJpg.h"
#include "codec/CodecMpeg4.h"
#include "codec/PictureBlock.h"
#include "codec/PictureFilters.h"
#include "codec/XvidLibrary.h"
#include "recorder/PictureFilterChoice.h"

#include <benchmark/benchmark.h>

#include <turbojpeg.h>
#include <vector>
#include <xvid.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr int kFrames = 30; // one key picture and 29 predicted ones

// A 720 x 480 picture of three bytes a pixel that shifts 3 pixels to the right per frame, so the
// predicted pictures carry motion; the third byte forms 32-pixel squares alternating 50 and 200 (x
// 0 to 31 at y 0 gives 50, x 32 gives 200).
Bytes Picture(int frame) {
    Bytes pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            const int moved = x + frame * 3;
            p[0] = static_cast<std::uint8_t>(moved * 7 % 256);
            p[1] = static_cast<std::uint8_t>((y * 3 + moved) % 256);
            p[2] = static_cast<std::uint8_t>(((moved / 32 + y / 32) % 2) * 150 + 50);
        }
    return pixels;
}

// The same encoded pictures twice, at the same indexes: elementary holds the bare encoder output
// for the library loops, and blocks holds it wrapped behind a frame header for the wrapper's
// Decode.
struct Mpeg4Stream {
    std::vector<Bytes> elementary;
    std::vector<Bytes> blocks;
};

// Built once on first use; only picture 0 is asked for as a key picture, at quality 70.
const Mpeg4Stream& Stream() {
    static const Mpeg4Stream stream = [] {
        Mpeg4Stream made;
        trevix::CCodecMpeg4 encoder;
        encoder.InitEncoder(kWidth, kHeight);
        Bytes header(trevix::kFrameHeaderSize, 0);
        header[trevix::kSizeCodeOffset] = 4;
        for (int i = 0; i < kFrames; ++i) {
            encoder.Encode(Picture(i), 70, i == 0);
            const auto data = encoder.EncodedData();
            made.elementary.emplace_back(data.begin(), data.end());
            made.blocks.push_back(trevix::MakeMpeg4Block(header, data));
        }
        return made;
    }();
    return stream;
}

// Picture 0 encoded once at quality 85 into a block led by a header made from an empty payload;
// the codec's encoded data is what both JPEG benchmarks decode.
const Bytes& JpegBlock() {
    static const Bytes block = [] {
        trevix::CCodecJpg codec;
        Bytes header(trevix::kFrameHeaderSize, 0);
        header[trevix::kSizeCodeOffset] = 4;
        codec.Encode(trevix::MakeMpeg4Block(header, {}), kWidth, kHeight, Picture(0), 85);
        const auto data = codec.EncodedData();
        return Bytes(data.begin(), data.end());
    }();
    return block;
}

// The weave-then-blend pass the bare loops add, so that they can be held against the wrapper with
// its filtering.
void RunFilters(const Bytes& decoded, Bytes& woven, Bytes& shown) {
    trevix::WeaveFields(kWidth, kHeight, decoded, woven);
    trevix::Deinterlace(trevix::kDeinterlaceBlend, kWidth, woven, shown, kHeight);
}

// Steps through the 30 blocks in order, so each predicted picture is decoded after the ones it
// follows, and wrapping to index 0 lands on the key picture again; a failed decode marks the run
// but the loop goes on.
void Mpeg4Wrapper(benchmark::State& state, trevix::PlayState playState) {
    const Mpeg4Stream& stream = Stream();
    trevix::CCodecMpeg4 codec;
    const trevix::PictureOptions options =
        trevix::ChoosePictureOptions(false, trevix::kDeinterlaceAutomatic, 0, playState);
    std::size_t i = 0;
    for (auto _ : state) {
        if (!codec.Decode(kWidth, kHeight, stream.blocks[i], options))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(codec.GetPicture().pixels.data());
        i = (i + 1) % stream.blocks.size();
    }
    // One picture per iteration, so the iteration rate is pictures per second.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// x1 with the default settings: image blending, no deblocking.
void BM_Mpeg4Wrapper(benchmark::State& state) {
    Mpeg4Wrapper(state, trevix::kPlayNormal);
}
// Stopped, as still pictures are decoded: deblocked as well.
void BM_Mpeg4WrapperDeblocked(benchmark::State& state) {
    Mpeg4Wrapper(state, trevix::kPlayStopped);
}
BENCHMARK(BM_Mpeg4Wrapper);
BENCHMARK(BM_Mpeg4WrapperDeblocked);

// The library called directly on the elementary stream, with or without the filters, and with
// or without its own deblocking.
void BareMpeg4(benchmark::State& state, bool withFilters, bool libraryDeblocking = false) {
    const Mpeg4Stream& stream = Stream();
    auto library = trevix::XvidLibrary::Load(trevix::kXvidLibraryFile);
    // Without the shared library or its global setup, the benchmark is skipped rather than failed.
    if (!library || !library->InitGlobal()) {
        state.SkipWithError("codec library missing");
        return;
    }
    xvid_dec_create_t create{};
    create.version = trevix::kXvidApiVersion;
    create.width = kWidth;
    create.height = kHeight;
    // Creates the decoder; its handle comes back in create.handle and is used for every decode and
    // for the final destroy.
    library->Decore()(nullptr, XVID_DEC_CREATE, &create, nullptr);
    Bytes decoded(static_cast<std::size_t>(kWidth) * kHeight * 3);
    Bytes woven(decoded.size()), shown(decoded.size());
    // Copies with 64 zero bytes appended; the length handed to the decoder stays the unpadded
    // size, so those zeros lie beyond it.
    std::vector<Bytes> padded;
    for (const Bytes& picture : stream.elementary) {
        padded.push_back(picture);
        padded.back().resize(picture.size() + 64, 0);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        Bytes& data = padded[i];
        int offset = 0;
        const int length = static_cast<int>(stream.elementary[i].size());
        xvid_dec_stats_t stats{};
        // Each call returns the bytes it consumed; the loop feeds the rest again while the stats
        // report no picture type (zero or below) and bytes remain, and stops at once when a call
        // consumes nothing.
        do {
            xvid_dec_frame_t frame{};
            frame.version = trevix::kXvidApiVersion;
            // Low delay, so a call yields the picture it decodes; the library's own deblocking of
            // luma and chroma is asked for only in the third variant.
            frame.general =
                XVID_LOWDELAY | (libraryDeblocking ? XVID_DEBLOCKY | XVID_DEBLOCKUV : 0);
            frame.bitstream = data.data() + offset;
            frame.length = length - offset;
            frame.output.csp = XVID_CSP_BGR;
            frame.output.plane[0] = decoded.data();
            frame.output.stride[0] = kWidth * 3;
            stats = {};
            stats.version = trevix::kXvidApiVersion;
            const int used = library->Decore()(create.handle, XVID_DEC_DECODE, &frame, &stats);
            if (used <= 0)
                break;
            offset += used;
        } while (stats.type <= 0 && offset < length);
        if (withFilters)
            RunFilters(decoded, woven, shown);
        benchmark::DoNotOptimize(decoded.data());
        benchmark::DoNotOptimize(shown.data());
        i = (i + 1) % padded.size();
    }
    library->Decore()(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_Mpeg4Bare(benchmark::State& state) {
    BareMpeg4(state, false);
}
void BM_Mpeg4BarePlusFilters(benchmark::State& state) {
    BareMpeg4(state, true);
}
void BM_Mpeg4BareLibraryDeblocking(benchmark::State& state) {
    BareMpeg4(state, false, true);
}
BENCHMARK(BM_Mpeg4Bare);
BENCHMARK(BM_Mpeg4BarePlusFilters);
BENCHMARK(BM_Mpeg4BareLibraryDeblocking);

void BM_JpegWrapper(benchmark::State& state) {
    const Bytes& block = JpegBlock();
    trevix::CCodecJpg codec;
    const trevix::PictureOptions options =
        trevix::ChoosePictureOptions(false, trevix::kDeinterlaceAutomatic, 0, trevix::kPlayNormal);
    for (auto _ : state) {
        if (!codec.Decode(block, options))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(codec.GetPicture().pixels.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JpegWrapper);

// Reads the header on each pass to get the size, then decompresses to three-byte BGR rows of width
// * 3 into a buffer sized for 720 x 480.
void BareJpeg(benchmark::State& state, bool withFilters) {
    const Bytes& block = JpegBlock();
    tjhandle handle = tjInitDecompress();
    Bytes decoded(static_cast<std::size_t>(kWidth) * kHeight * 3);
    Bytes woven(decoded.size()), shown(decoded.size());
    for (auto _ : state) {
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        tjDecompressHeader3(handle, block.data(), block.size(), &width, &height, &subsampling,
                            &colourspace);
        tjDecompress2(handle, block.data(), block.size(), decoded.data(), width, width * 3, height,
                      TJPF_BGR, 0);
        if (withFilters)
            RunFilters(decoded, woven, shown);
        benchmark::DoNotOptimize(decoded.data());
        benchmark::DoNotOptimize(shown.data());
    }
    tjDestroy(handle);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_JpegBare(benchmark::State& state) {
    BareJpeg(state, false);
}
void BM_JpegBarePlusFilters(benchmark::State& state) {
    BareJpeg(state, true);
}
BENCHMARK(BM_JpegBare);
BENCHMARK(BM_JpegBarePlusFilters);

} // namespace
