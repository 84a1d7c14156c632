// The frame decoder on generated cards: steps back through a group of pictures, the span of a
// channel across its files, and still pictures written from it.
#include "recorder/FrameDecoder.h"

#include "codec/PictureBlock.h"
#include "recorder/RecorderTime.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

using namespace trevix;

namespace {

class FrameDecoderTest : public ::testing::Test {
protected:
    // Channel 0 of a normal group of files (5 pictures a second, an intra picture each second).
    void Write(int files, int seconds) {
        // Only channel 0 of the written files is added to channel_, so every FramePosition below
        // refers to that channel.
        mkcard::CardDesc desc;
        mkcard::RecordingDesc normal;
        normal.kind = mkcard::RecordingKind::Normal;
        normal.startSeconds = 0;
        normal.files = files;
        normal.fileSeconds = seconds;
        // The recording is written without an audio stream.
        normal.audio.reset();
        desc.recordings = {normal};
        desc.autoLogs = false;
        card_ = mkcard::WriteCard(desc, dir_.Path());
        ASSERT_TRUE(card_.Ok()) << card_.error;
        // Files are added in written order, so file index n in a FramePosition is the nth written
        // file; the first failed AddFile ends Write through ASSERT.
        for (const auto& written : card_.recordings)
            ASSERT_TRUE(channel_.AddFile(written.Channel(0)->data.string()));
    }
    // The picture decoded the long way: every picture of the file from its first on.
    std::vector<std::uint8_t> Reference(int file, int frame) const {
        // A fresh decoder per call, so no state from earlier decodes can leak into the reference
        // picture.
        CCodecMpeg4 decoder;
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i <= frame; ++i) {
            const auto block = channel_.ReadFrameAt(file, i);
            const auto size = PictureSizeOfBlock(block);
            // Blocks whose picture size cannot be read are skipped, and only the decode of picture
            // `frame` is kept; the result is empty when that picture fails.
            if (size && decoder.Decode(size->width, size->height, block, {}) && i == frame)
                pixels.assign(decoder.GetPicture().pixels.begin(),
                              decoder.GetPicture().pixels.end());
        }
        return pixels;
    }
    std::int64_t TimeOf(FramePosition at) const {
        // The record pointer is used without a check, so `at` must name an existing picture.
        return ToRecorderMs(RecordAt(channel_, at)->stTime);
    }

    test::ScopedTimeZone zone_{"UTC"};
    test::TempDir dir_;
    mkcard::WrittenCard card_;
    CDriveRecChannel channel_{0};
};

TEST_F(FrameDecoderTest, StepsBackThroughAGroupReplayItOnce) {
    // At 5 pictures a second with an intra picture each second, pictures 5 to 9 form the second
    // group, with the intra picture at 5.
    Write(1, 4);
    // The last predicted picture of the second group, then back to its intra picture.
    const int intra = 5;
    const int last = 9;
    ASSERT_EQ(RecordAt(channel_, {0, intra})->byType, kFrameTypeIntra);
    ASSERT_NE(RecordAt(channel_, {0, last})->byType, kFrameTypeIntra);
    CFrameDecoder decoder;
    // Decoding picture 10 first leaves the decoder past the group, so stepping back to 9 cannot
    // continue forward and needs a replay.
    ASSERT_FALSE(decoder.Decode(channel_, {0, last + 1}, {}).Empty());
    // Stream decodes are counted from here so the first decode above is left out.
    const int before = decoder.StreamDecodes();
    for (int frame = last; frame >= intra; --frame) {
        const DecodedFrame picture = decoder.Decode(channel_, {0, frame}, {});
        ASSERT_FALSE(picture.Empty()) << frame;
        EXPECT_EQ(std::vector<std::uint8_t>(picture.pixels.begin(), picture.pixels.end()),
                  Reference(0, frame))
            << frame;
    }
    // Five pictures, 9 down to 5, cost exactly 9 - 5 + 1 = 5 stream decodes: the group is decoded
    // once and each backward step is served from that one pass.
    EXPECT_EQ(decoder.StreamDecodes() - before, last - intra + 1);
    // Forward again: the decoder goes on from the end of the group without a replay.
    ASSERT_FALSE(decoder.Decode(channel_, {0, last + 1}, {}).Empty());
    // Picture 10 adds one more decode, 6 in all, because the decoder already stands at the end of
    // the group.
    EXPECT_EQ(decoder.StreamDecodes() - before, last - intra + 2);
}

TEST_F(FrameDecoderTest, SpanTakesOnePicturePerStepAcrossFiles) {
    // Two files of 3 seconds, 15 pictures each at 5 a second.
    Write(2, 3);
    const std::int64_t from = TimeOf({0, 7});
    const std::int64_t to = TimeOf({1, 6});
    std::vector<FramePosition> taken;
    // The last argument asks for one picture per 500 ms step between the two times.
    CFrameSpan span(channel_, from, to, 500);
    while (const auto at = span.Next())
        taken.push_back(*at);
    ASSERT_GE(taken.size(), 5u);
    EXPECT_EQ(taken.front(), (FramePosition{0, 7}));
    EXPECT_EQ(taken.back().file, 1);
    for (std::size_t i = 1; i < taken.size(); ++i) {
        // Each picked picture lies at least 400 ms after the one before and never past `to`.
        EXPECT_GE(TimeOf(taken[i]) - TimeOf(taken[i - 1]), 400) << i;
        EXPECT_LE(TimeOf(taken[i]), to);
    }

    // A step of 0 with the trailing true walks only the key pictures in the range.
    CFrameSpan keys(channel_, from, to, 0, true);
    int count = 0;
    while (const auto at = keys.Next()) {
        EXPECT_TRUE(IsKeyFrameType(RecordAt(channel_, *at)->byType));
        ++count;
    }
    EXPECT_EQ(count, 3); // seconds 2 and 3 of the first file, second 1 of the second
}

TEST_F(FrameDecoderTest, StillImageOfAPredictedPictureKeepsItsFrameHeader) {
    Write(1, 2);
    // Picture 3 sits between the intra pictures at 0 and 5, so it can only be decoded through the
    // group before it.
    const FramePosition at{0, 3};
    const FRAMEINFOVIDEO& record = *RecordAt(channel_, at);
    ASSERT_NE(record.byType, kFrameTypeIntra);
    CFrameDecoder decoder;
    CCodecJpg encoder;
    const auto path = SaveStillImage(decoder, encoder, channel_, at, dir_.Path(), 90);
    ASSERT_TRUE(path);
    char expected[64];
    // Expected name: date and time separated by dots, a space between them, the hundredths of a
    // second (for example 470 ms gives "47") and "_cam1" for channel 0.
    std::snprintf(expected, sizeof expected, "%.4d.%.2d.%.2d. %.2d.%.2d.%.2d.%.2d_cam1.jpg",
                  record.stTime.wYear, record.stTime.wMonth, record.stTime.wDay,
                  record.stTime.wHour, record.stTime.wMinute, record.stTime.wSecond,
                  record.stTime.wMilliseconds / 10);
    EXPECT_EQ(path->filename().string(), expected);

    std::ifstream in(*path, std::ios::binary);
    // The saved file is read back and decoded, which shows it is a readable JPEG and not just a
    // file with the right name.
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    CCodecJpg reader;
    ASSERT_TRUE(reader.Decode(file, {}));
    EXPECT_EQ(reader.GetPicture().width, 360);
    const auto block = channel_.ReadFrameAt(at.file, at.frame);
    const auto comment = FindCommentSegment(block);
    ASSERT_TRUE(comment);
    // The JPEG comment segment matches the one found in the recorded block of the predicted
    // picture, so the frame header survives the re-encode.
    EXPECT_EQ(
        std::vector<std::uint8_t>(reader.CommentSegment().begin(), reader.CommentSegment().end()),
        std::vector<std::uint8_t>(comment->bytes.begin(), comment->bytes.end()));
}

} // namespace
