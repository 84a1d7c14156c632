/*
 * Encodes synthetic BGR pictures with CCodecMpeg4, wraps each coded picture in a block behind a
 * frame header, and decodes the blocks again to check picture size, closeness to the input (PSNR),
 * flips, deinterlacing, deblocking, line doubling and refusal of bad input. EncodeStream keeps the
 * input pictures, the coded pictures and the wrapped blocks side by side, so a test can decode
 * block i and compare it with picture i. Predicted pictures depend on earlier ones, so stream
 * tests feed every block, in order, to one decoder. Tests that need a clean state use DecodeFirst,
 * which makes a fresh decoder for each call.
 */
#include "codec/CodecMpeg4.h"
#include "codec/PictureBlock.h"
#include "codec/PictureFilters.h"
#include "tests/codec/CodecTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace trevix;
using namespace trevix::test;

namespace {

// A stream of picture blocks made with our encoder, with the pictures that went in.
struct EncodedStream {
    // The picture size every block of the stream was encoded at.
    int width = 0;
    int height = 0;
    // Input pictures in BGR order. Each one is pushed before it is encoded, so after a failed
    // encode this vector holds one entry more than the other three.
    std::vector<Bytes> pictures;
    // Raw coded bytes without the frame header, so a test can rewrap them behind a header with a
    // different size code.
    std::vector<Bytes> elementary; // one coded picture each
    // elementary[i] behind a frame header whose size code matches width and height.
    std::vector<Bytes> blocks;
    // Whether the encoder reported picture i as a key frame; parallel to blocks.
    std::vector<bool> keys;
};

// One encoder codes every picture, so later pictures can be predicted from earlier ones. Only the
// first picture is forced to be a key frame. The loop stops at the first failed encode, so callers
// check blocks.size() before indexing.
EncodedStream EncodeStream(int width, int height, int count, int quality = 100) {
    EncodedStream stream{width, height, {}, {}, {}, {}};
    CCodecMpeg4 encoder;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // value; a failure is recorded and the loop below stops on the first empty result.
    EXPECT_TRUE(encoder.InitEncoder(width, height));
    for (int i = 0; i < count; ++i) {
        stream.pictures.push_back(SyntheticPicture(width, height, i));
        const auto result = encoder.Encode(stream.pictures.back(), quality, i == 0);
        EXPECT_TRUE(result.has_value());
        if (!result)
            break;
        // Vector makes an owned copy of the encoder's current output before the next Encode call.
        stream.elementary.push_back(Vector(encoder.EncodedData()));
        // The length the encoder reports must equal the number of bytes it exposes.
        EXPECT_EQ(static_cast<std::size_t>(result->length), stream.elementary.back().size());
        stream.keys.push_back(result->keyFrame);
        // SizeCodeFor falls back to code 4 for sizes it does not list, so an unlisted size still
        // gets a header.
        stream.blocks.push_back(
            MakeMpeg4Block(FrameHeader(SizeCodeFor(width, height)), stream.elementary.back()));
    }
    return stream;
}

// Decode options with deblocking off. camFlip and deinterlace default to 0, the values the upright
// and deinterlace-off checks use.
PictureOptions Plain(int camFlip = 0, int deinterlace = 0) {
    PictureOptions options;
    options.deblock = false; // so that the pictures match other decoders
    options.camFlip = camFlip;
    options.deinterlace = deinterlace;
    return options;
}

// A fresh decoder on each call, so nothing left over from an earlier picture affects the result.
// The pixels are copied before the decoder is destroyed on return.
Bytes DecodeFirst(const Bytes& block, int width, int height, const PictureOptions& options) {
    CCodecMpeg4 decoder;
    EXPECT_TRUE(decoder.Decode(width, height, block, options));
    return Vector(decoder.GetPicture().pixels);
}

} // namespace

TEST(Mpeg4Codec, EncodedStreamDecodesInOrderCloseToTheInput) {
    const EncodedStream stream = EncodeStream(360, 240, 6);
    // Asserting the count first makes the keys[0] and keys[1] lookups below valid even if an
    // encode failed.
    ASSERT_EQ(stream.blocks.size(), 6u);
    EXPECT_TRUE(stream.keys[0]);
    EXPECT_FALSE(stream.keys[1]); // predicted pictures follow the first key picture

    CCodecMpeg4 decoder;
    for (std::size_t i = 0; i < stream.blocks.size(); ++i) {
        // The same decoder for every block, because the predicted pictures need the pictures
        // decoded before them.
        ASSERT_TRUE(decoder.Decode(360, 240, stream.blocks[i], Plain())) << i;
        const DecodedFrame frame = decoder.GetPicture();
        ASSERT_EQ(frame.width, 360);
        ASSERT_EQ(frame.height, 240);
        // 30 dB is the closeness threshold these tests use for a coded picture against its input.
        EXPECT_GT(Psnr(frame.pixels, stream.pictures[i]), 30.0) << "picture " << i;
    }
    // The comment copy is the block's comment segment: marker, length and frame header.
    const auto comment = decoder.CommentCopy();
    // 64 bytes minus the 2-byte marker and the 2-byte length leaves 60 bytes, which must equal a
    // whole frame header.
    ASSERT_EQ(comment.size(), 64u);
    EXPECT_EQ(comment[0], 0xFF);
    EXPECT_EQ(comment[1], 0xFE);
    EXPECT_EQ(Bytes(comment.begin() + 4, comment.end()), FrameHeader(2));
}

// A forced key frame must come out as a key frame even right after a predicted one. A lower
// quality must give fewer bytes for the same picture, and bad input must give an empty result
// rather than a crash.
TEST(Mpeg4Codec, ForcedKeyFramesAndQualityChangeTheCoding) {
    CCodecMpeg4 encoder;
    ASSERT_TRUE(encoder.InitEncoder(360, 240));
    const Bytes picture = SyntheticPicture(360, 240);
    ASSERT_TRUE(encoder.Encode(picture, 100, true)->keyFrame);
    EXPECT_FALSE(encoder.Encode(picture, 100, false)->keyFrame);
    const auto forced = encoder.Encode(picture, 100, true);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->keyFrame);
    // Both this and the forced encode are key frames of the same picture, so only the quality
    // differs between them: 10 against 100.
    const auto coarse = encoder.Encode(picture, 10, true);
    ASSERT_TRUE(coarse);
    EXPECT_LT(coarse->length, forced->length);
    // A picture shorter than the encoder's size is refused, as is an encoder never created.
    EXPECT_FALSE(encoder.Encode(std::span(picture).first(100), 100, false));
    CCodecMpeg4 unused;
    EXPECT_FALSE(unused.Encode(picture, 100, false));
}

// camFlip 1 flips vertically, 2 mirrors left to right, and 3 does both. Each result is compared
// byte for byte with the helpers applied to the unflipped decode.
TEST(Mpeg4Codec, CamFlipTurnsThePictureExactly) {
    const EncodedStream stream = EncodeStream(360, 240, 1);
    const Bytes plain = DecodeFirst(stream.blocks[0], 360, 240, Plain(0));
    const Bytes flipped = FlipVertically(plain, 360, 240);
    EXPECT_EQ(DecodeFirst(stream.blocks[0], 360, 240, Plain(1)), flipped);
    EXPECT_EQ(DecodeFirst(stream.blocks[0], 360, 240, Plain(2)), Mirror(plain, 360, 240));
    EXPECT_EQ(DecodeFirst(stream.blocks[0], 360, 240, Plain(3)), Mirror(flipped, 360, 240));
}

// At 720 x 480, deinterlacing off gives the woven picture. The blend and area-based modes must
// give exactly what Deinterlace produces from that woven picture, so the decoder's filter is
// checked against the standalone filter.
TEST(Mpeg4Codec, TallPicturesAreWovenThenDeinterlacedByTheChosenMode) {
    // The recorder stores the two fields one above the other; weaving interleaves them.
    const EncodedStream stream = EncodeStream(720, 480, 1);
    const Bytes woven = DecodeFirst(stream.blocks[0], 720, 480, Plain(0, kDeinterlaceOff));
    Bytes expectedWoven(woven.size());
    // The expected picture is the encoder's input woven the same way, because the input itself has
    // its fields stacked.
    ASSERT_TRUE(WeaveFields(720, 480, stream.pictures[0], expectedWoven));
    EXPECT_GT(Psnr(woven, expectedWoven), 30.0);
    for (const int mode : {kDeinterlaceBlend, kDeinterlaceAreaBased}) {
        Bytes expected(woven.size());
        Deinterlace(mode, 720, woven, expected, 480);
        EXPECT_EQ(DecodeFirst(stream.blocks[0], 720, 480, Plain(0, mode)), expected) << mode;
    }
}

TEST(Mpeg4Codec, DeblockedPicturesComeCloserToTheSceneKeepItsColoursAndFlip) {
    PictureOptions deblocked = Plain();
    deblocked.deblock = true;
    // A scene of smooth gradients coded as coarsely as possible: the blocks' edges are all
    // artefacts, and deblocking brings the picture closer to the scene.
    Bytes gradients = SyntheticPicture(360, 240);
    // Replaces byte 2 of each BGR pixel (red) with a diagonal ramp. The largest x + y is 359 + 239
    // = 598, and 598 * 255 / 600 = 254, so the value fits in a byte.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 360; ++x)
            gradients[(static_cast<std::size_t>(y) * 360 + x) * 3 + 2] =
                static_cast<std::uint8_t>((x + y) * 255 / 600);
    CCodecMpeg4 encoder;
    ASSERT_TRUE(encoder.InitEncoder(360, 240));
    // Quality 1 gives the coarsest coding this test asks for, so block edges are large artefacts.
    ASSERT_TRUE(encoder.Encode(gradients, 1, true));
    const Bytes coarse =
        MakeMpeg4Block(FrameHeader(SizeCodeFor(360, 240)), Vector(encoder.EncodedData()));
    // Deblocking has to gain more than 2 dB over the plain decode of the same block.
    EXPECT_GT(Psnr(DecodeFirst(coarse, 360, 240, deblocked), gradients),
              Psnr(DecodeFirst(coarse, 360, 240, Plain()), gradients) + 2.0);

    // Finely coded, the picture hardly changes, and its colours are those the library gives.
    const EncodedStream fine = EncodeStream(360, 240, 1);
    const Bytes upright = DecodeFirst(fine.blocks[0], 360, 240, deblocked);
    // At quality 100, deblocking changes little: more than 40 dB from the plain decode.
    EXPECT_GT(Psnr(upright, DecodeFirst(fine.blocks[0], 360, 240, Plain())), 40.0);
    const Bytes flipped = FlipVertically(upright, 360, 240);
    deblocked.camFlip = 1;
    // The flip must be applied after deblocking: flipping the deblocked picture gives exactly what
    // the decoder returns.
    EXPECT_EQ(DecodeFirst(fine.blocks[0], 360, 240, deblocked), flipped);
    deblocked.camFlip = 3;
    EXPECT_EQ(DecodeFirst(fine.blocks[0], 360, 240, deblocked), Mirror(flipped, 360, 240));
}

// 720 x 240 is a single field. Deinterlace mode 99 is not a known mode, and the filter tests show
// unknown modes copy. The decoder keeps a filter buffer of two pictures, and GetDoubledPicture
// must equal DoubleLines applied to the 240-line picture.
TEST(Mpeg4Codec, SingleFieldPicturesGetADoubleSizeFilterBufferAndDouble) {
    const EncodedStream stream = EncodeStream(720, 240, 1);
    CCodecMpeg4 decoder;
    ASSERT_TRUE(decoder.Decode(720, 240, stream.blocks[0], Plain(0, 99)));
    EXPECT_EQ(decoder.FilterBufferSize(), 2u * 720 * 240 * 3);
    const Bytes single = Vector(decoder.GetPicture().pixels);
    EXPECT_GT(Psnr(single, stream.pictures[0]), 30.0); // not woven: only 240 lines
    Bytes doubled(single.size() * 2);
    ASSERT_TRUE(DoubleLines(720, 240, single, doubled));
    const DecodedFrame full = decoder.GetDoubledPicture();
    EXPECT_EQ(full.height, 480);
    EXPECT_EQ(Vector(full.pixels), doubled);
}

// Decoding a new size on the same decoder must recreate it. Each creation writes a trace line with
// the width and height, and both sizes must appear.
TEST(Mpeg4Codec, SizeChangeRecreatesTheDecoderWithItsTraceLine) {
    const EncodedStream large = EncodeStream(720, 480, 1);
    const EncodedStream small = EncodeStream(360, 240, 1);
    TraceCapture trace;
    CCodecMpeg4 decoder;
    ASSERT_TRUE(decoder.Decode(720, 480, large.blocks[0], Plain()));
    ASSERT_TRUE(decoder.Decode(360, 240, small.blocks[0], Plain()));
    EXPECT_GT(Psnr(decoder.GetPicture().pixels, small.pictures[0]), 30.0);
    const auto messages = trace.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Init Mpeg4 Decoder: w:720, h:480"),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Init Mpeg4 Decoder: w:360, h:240"),
              messages.end());
}

TEST(Mpeg4Codec, WithoutTheLibraryEveryDecodeAndEncodeFails) {
    const EncodedStream stream = EncodeStream(360, 240, 1);
    TraceCapture trace;
    // Constructed with the name of a library that cannot be loaded, so every call must fail.
    CCodecMpeg4 missing("libtrevix-no-such-codec.so.4");
    EXPECT_FALSE(missing.Decode(360, 240, stream.blocks[0], Plain()));
    // A second decode also fails; the load failure persists across calls.
    EXPECT_FALSE(missing.Decode(360, 240, stream.blocks[0], Plain()));
    EXPECT_TRUE(missing.GetPicture().Empty());
    EXPECT_FALSE(missing.InitEncoder(360, 240));
    EXPECT_TRUE(trace.Has("libtrevix-no-such-codec.so.4 not loaded"));

    // A library without the entry points.
    CCodecMpeg4 wrong("libm.so.6");
    EXPECT_FALSE(wrong.Decode(360, 240, stream.blocks[0], Plain()));
    EXPECT_TRUE(trace.Has("xvid_global_func error"));
}

// Damaged or wrongly sized input must make Decode return false without crashing. Afterwards the
// same decoder must still decode a good stream, key picture then predicted picture.
TEST(Mpeg4Codec, MalformedBlocksFailWithoutHarm) {
    const EncodedStream stream = EncodeStream(360, 240, 2);
    const Bytes& good = stream.blocks[0];
    TraceCapture trace;
    CCodecMpeg4 decoder;

    // No comment segment within the first 32 bytes.
    Bytes noComment = good;
    // Bytes 2 and 3 of a good block hold the comment segment's marker; zeroing them removes it.
    noComment[2] = 0x00;
    noComment[3] = 0x00;
    EXPECT_FALSE(decoder.Decode(360, 240, noComment, Plain()));

    // The comment segment is not followed by a start code.
    Bytes noStartCode = good;
    // Changes the third byte of the start code that must follow the comment segment.
    noStartCode[kPictureOffset + 2] = 0x07;
    EXPECT_FALSE(decoder.Decode(360, 240, noStartCode, Plain()));
    EXPECT_TRUE(trace.Has("Bad mpeg4 stream"));

    // A comment length that runs past the block.
    Bytes longComment = good;
    // Setting the first byte of the comment length to 0xFF makes it claim far more bytes than the
    // block holds.
    longComment[4] = 0xFF;
    EXPECT_FALSE(decoder.Decode(360, 240, longComment, Plain()));

    // A zero size, an empty block, and a size larger than the block's stream.
    EXPECT_FALSE(decoder.Decode(0, 0, good, Plain()));
    EXPECT_FALSE(decoder.Decode(360, 240, {}, Plain()));
    EXPECT_FALSE(decoder.Decode(1920, 1080, good, Plain()));

    // Every cut of the block, and random bytes behind a valid header.
    for (std::size_t length = 0; length < good.size(); length += 97)
        decoder.Decode(360, 240, std::span(good).first(length), Plain());
    PictureOptions deblocked = Plain();
    deblocked.deblock = true;
    // A fixed seed makes the noise, and so any failure, reproducible.
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i) {
        Bytes noise(2000);
        for (auto& byte : noise)
            byte = static_cast<std::uint8_t>(random());
        // 00 00 01 B6 is the MPEG-4 start code of a coded picture, so the noise reaches the
        // picture decoder instead of being rejected at the start code check.
        noise[0] = 0;
        noise[1] = 0;
        noise[2] = 1;
        noise[3] = 0xB6;
        decoder.Decode(360, 240, MakeMpeg4Block(FrameHeader(2), noise),
                       i % 2 ? deblocked : Plain());
    }

    // The decoder still decodes a good stream afterwards.
    ASSERT_TRUE(decoder.Decode(360, 240, stream.blocks[0], Plain()));
    // Block 1 is a predicted picture, so this checks that the reference picture left by the noise
    // was replaced by block 0.
    ASSERT_TRUE(decoder.Decode(360, 240, stream.blocks[1], Plain()));
    EXPECT_GT(Psnr(decoder.GetPicture().pixels, stream.pictures[1]), 30.0);
}

TEST(Mpeg4Codec, StreamLargerThanItsBlockSizeIsRefused) {
    // An 800 x 608 stream in a block whose size code says 720 x 480.
    const EncodedStream large = EncodeStream(800, 608, 1);
    // Size code 4 labels 720 x 480, but the stream inside is 800 x 608.
    const Bytes block = MakeMpeg4Block(FrameHeader(4), large.elementary[0]);
    CCodecMpeg4 decoder;
    EXPECT_FALSE(decoder.Decode(720, 480, block, Plain()));
    // A refused block leaves no picture behind.
    EXPECT_TRUE(decoder.GetPicture().Empty());
    // And a 360 x 240 stream labelled 720 x 480.
    const EncodedStream small = EncodeStream(360, 240, 1);
    EXPECT_FALSE(
        decoder.Decode(720, 480, MakeMpeg4Block(FrameHeader(4), small.elementary[0]), Plain()));
    // After the refusals, the same decoder still decodes a block whose size matches its stream.
    EXPECT_TRUE(decoder.Decode(360, 240, small.blocks[0], Plain()));
}

// Compares our decoder with ffmpeg on the same five coded pictures. The test is skipped when
// ffmpeg is missing.
TEST(Mpeg4Codec, FfmpegDecodesOurStreamAlike) {
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg not installed";
    const EncodedStream stream = EncodeStream(720, 480, 5);
    TempDir dir;
    Bytes elementary;
    // Concatenating the coded pictures gives a raw MPEG-4 stream with no frame headers, which
    // ffmpeg reads with -f m4v.
    for (const Bytes& picture : stream.elementary)
        elementary.insert(elementary.end(), picture.begin(), picture.end());
    const auto input = dir.Write("stream.m4v", std::string(elementary.begin(), elementary.end()));
    const auto raw = FfmpegToBgr("-f m4v", input, dir.Path() / "out.bgr");
    ASSERT_TRUE(raw.has_value());
    const std::size_t frameBytes = 720u * 480 * 3;
    // One raw BGR frame per coded picture, each 720 x 480 x 3 bytes.
    ASSERT_EQ(raw->size(), frameBytes * 5);

    CCodecMpeg4 decoder;
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(decoder.Decode(720, 480, stream.blocks[i], Plain(0, 0)));
        const std::span<const std::uint8_t> theirs(raw->data() + i * frameBytes, frameBytes);
        Bytes theirsWoven(frameBytes);
        // ffmpeg returns the fields stacked, so they are woven to match our decoder's
        // deinterlace-off output.
        WeaveFields(720, 480, theirs, theirsWoven);
        // Our output must be within 35 dB of ffmpeg's output.
        EXPECT_GT(Psnr(decoder.GetPicture().pixels, theirsWoven), 35.0) << "picture " << i;
    }
}
