/*
 * Turns pictures and seconds of sound into one exported file: MakeAviSink picks an MP4 sink for
 * the MP4 choice and an AVI sink for the others. The AVI sink encodes each picture with its JPEG
 * or MPEG-4 encoder and hands the result to the AVI writer. The MP4 sink gives raw pictures to the
 * MP4 writer and turns A-law sound into 16-bit samples first. Both keep enough of the previous
 * picture to fill a slot with RepeatPicture. A sink is opened, fed pictures and sound, then either
 * closed or discarded.
 */
#include "export/AviSinks.h"

#include "codec/G711.h"
#include "platform/TraceLog.h"

#include <array>
#include <cmath>

namespace trevix {

namespace {

// Re-encodes pictures as Motion-JPEG (every picture a key picture) or MPEG-4 (the first
// picture of the file a key picture) into an AVI file.
class CAviFileSink final : public IAviSink {
public:
    CAviFileSink(AviCodec codec, int quality, const std::string& mpeg4Library)
        : codec_(codec), quality_(quality), mpeg4_(mpeg4Library) {}

    bool Open(const std::filesystem::path& path, int width, int height, double fps,
              bool hasAudio) override {
        // The encoder is set up for each file with the rate in hundredths, so 12.5 fps becomes
        // 1250; if this fails, no file is opened.
        if (codec_ == AviCodec::Mpeg4 &&
            !mpeg4_.InitEncoder(width, height, {static_cast<int>(fps * 100), true}))
            return false;
        // Set back to true so that this file's first picture is requested as a key picture, and so
        // that a repeat before it writes an empty slot.
        firstPicture_ = true;
        // The codec goes in as its int value, which matches the writer's codec numbers for JPEG
        // and MPEG-4; the file gets no text stream.
        return writer_.Open(path, static_cast<int>(codec_), hasAudio, false, width, height,
                            static_cast<float>(fps));
    }

    bool WritePicture(std::span<const std::uint8_t> bgr, int width, int height) override {
        // If encoding fails, coded stays empty; key stays true for JPEG, where every picture is a
        // key picture.
        std::span<const std::uint8_t> coded;
        bool key = true;
        if (codec_ == AviCodec::Jpeg) {
            if (jpeg_.Encode({}, width, height, bgr, quality_))
                coded = jpeg_.EncodedData();
        } else if (const auto encoded = mpeg4_.Encode(bgr, quality_, firstPicture_)) {
            coded = mpeg4_.EncodedData();
            key = encoded->keyFrame;
            // Kept only after an encode succeeds, so a repeat re-encodes the last picture that was
            // encoded.
            last_.assign(bgr.begin(), bgr.end());
        }
        if (coded.empty()) {
            // An empty chunk still fills the slot, so the timing holds; firstPicture_ stays true,
            // so the next picture is again asked to be a key picture.
            writer_.SkipVideoFrame();
        } else {
            writer_.WriteVideoFrame(coded, key, height);
            firstPicture_ = false;
        }
        // A failed encode is not an error here; only a failed write is.
        return !writer_.WriteFailed();
    }

    // The previous picture again: the same Motion-JPEG picture, or the same picture encoded
    // once more (an MPEG-4 picture depends on the one before it). Before any picture the slot
    // stays empty.
    bool RepeatPicture() override {
        if (firstPicture_) {
            writer_.SkipVideoFrame();
        } else if (codec_ == AviCodec::Jpeg) {
            // The JPEG encoder's buffer still holds the previous coded picture, so it is written
            // again without encoding.
            writer_.WriteVideoFrame(jpeg_.EncodedData(), true, writer_.Height());
        } else if (const auto encoded = mpeg4_.Encode(last_, quality_, false)) {
            writer_.WriteVideoFrame(mpeg4_.EncodedData(), encoded->keyFrame, writer_.Height());
        } else {
            writer_.SkipVideoFrame();
        }
        return !writer_.WriteFailed();
    }

    void WriteSound(std::span<const std::uint8_t> alaw) override {
        // After a failed sound write the writer is no longer Ok, so the rest of the file gets no
        // sound.
        if (writer_.Ok())
            writer_.WriteAudioSecond(alaw);
    }

    bool Close() override { return writer_.Close(); }
    void Discard() override { writer_.Discard(); }
    int Frames() const override { return writer_.VideoFrames(); }
    int AudioSeconds() const override { return writer_.AudioSeconds(); }

private:
    AviCodec codec_;
    int quality_;
    CAviWriter writer_;
    CCodecJpg jpeg_;
    CCodecMpeg4 mpeg4_;
    std::vector<std::uint8_t> last_; // the last MPEG-4 picture, for a repeat
    bool firstPicture_ = true;
};

// H.264 and AAC in an MP4 file; a repeated slot encodes the previous picture again, since the
// format has no empty samples.
class CMp4FileSink final : public IAviSink {
public:
    explicit CMp4FileSink(int quality) : quality_(quality) {}

    bool Open(const std::filesystem::path& path, int width, int height, double fps,
              bool hasAudio) override {
        hasAudio_ = hasAudio;
        // Cleared so that a sink opened again does not repeat a picture from the previous file.
        last_.clear();
        // The MP4 writer takes a whole frame rate: 12.5 fps rounds to 13, and 0.3 rounds to 0 and
        // is raised to 1.
        return writer_.Open(path, width, height, std::max(1, static_cast<int>(std::lround(fps))),
                            quality_, hasAudio);
    }

    bool WritePicture(std::span<const std::uint8_t> bgr, int width, int height) override {
        last_.assign(bgr.begin(), bgr.end());
        width_ = width;
        height_ = height;
        return writer_.WriteVideoFrame(bgr, width, height);
    }

    bool RepeatPicture() override {
        // A repeat before any picture writes nothing and still counts as success.
        if (last_.empty())
            return true;
        return writer_.WriteVideoFrame(last_, width_, height_);
    }

    void WriteSound(std::span<const std::uint8_t> alaw) override {
        if (!hasAudio_)
            return;
        std::array<std::int16_t, kG711SamplesPerSecond> pcm{};
        // Only the samples actually decoded are written, so a short second gives a short sound
        // sample.
        const std::size_t count = DecodeALawInto(alaw, pcm);
        // A failed write turns the sound off for the rest of the file; audioSeconds_ counts only
        // the seconds that were written.
        if (writer_.WriteAudioSecond(std::span(pcm).first(count)))
            ++audioSeconds_;
        else
            hasAudio_ = false;
    }

    bool Close() override { return writer_.Close(); }
    void Discard() override { writer_.Discard(); }
    int Frames() const override { return writer_.VideoFrames(); }
    int AudioSeconds() const override { return audioSeconds_; }

private:
    int quality_;
    CMp4Writer writer_;
    std::vector<std::uint8_t> last_;
    int width_ = 0;
    int height_ = 0;
    bool hasAudio_ = false;
    int audioSeconds_ = 0;
};

} // namespace

std::unique_ptr<IAviSink> MakeAviSink(AviCodec codec, int quality,
                                      const std::string& mpeg4Library) {
    if (codec == AviCodec::Mp4)
        return std::make_unique<CMp4FileSink>(quality);
    return std::make_unique<CAviFileSink>(codec, quality, mpeg4Library);
}

const char* AviFileExtension(AviCodec codec) {
    return codec == AviCodec::Mp4 ? ".mp4" : ".avi";
}

} // namespace trevix
