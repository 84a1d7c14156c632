/*
 * Saves recorder pictures as JPEG files: the current picture of each chosen camera, the key
 * pictures of a time span at a given rate, or the pictures of a voice memo. CJpegPictureWriter
 * decodes a picture and reads its raw block. When the record is flagged hidden, it swaps in the
 * hidden-picture image. It then encodes the result and writes the file, reusing its decoder,
 * encoder and buffers from call to call. The batch functions collect the written paths in a
 * JpegSaveOutcome, skip pictures that cannot be read, and stop at the first write failure.
 */
#include "export/JpegSnapshots.h"

#include "catalogue/MemoDisplay.h"
#include "codec/PictureFilters.h"
#include "platform/MountTable.h"
#include "platform/ProfileStore.h"
#include "platform/TraceLog.h"
#include "playback/PaneOsd.h"
#include "recorder/CardLayout.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/FrameInfo.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trevix {

namespace {

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

std::int64_t SpanSeconds(std::int64_t fromMs, std::int64_t toMs) {
    // Counts the whole seconds touched, with both ends included: 1500 ms to 3200 ms gives 3 - 1 +
    // 1 = 3.
    return toMs / 1000 - fromMs / 1000 + 1;
}

int RateListSize(double picturesPerSecond) {
    // Rates below one picture per second give a single entry. Other rates round to the nearest
    // integer and are capped at kMaxJpegRate, so 2.5 gives 3.
    if (!(picturesPerSecond >= 1.0)) // NaN too
        return 1;
    return static_cast<int>(std::min(std::lround(picturesPerSecond), long{kMaxJpegRate}));
}

std::vector<std::uint8_t> HiddenPicturePixels(const QImage& image, int width, int height) {
    // Three bytes per pixel. Negative sizes count as zero, which gives an empty buffer.
    const std::size_t stride = static_cast<std::size_t>(std::max(width, 0)) * 3;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(std::max(height, 0)));
    if (image.isNull() || pixels.empty())
        return pixels; // black, as a pane without the image fills itself
    QImage canvas(width, height, QImage::Format_BGR888);
    canvas.fill(Qt::black);
    {
        // Stretched over the whole picture, as the pane stretches it over its area.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width, height), image);
    }
    // QImage rows can be padded to four bytes, so each row is copied on its own by the packed
    // stride.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * stride, canvas.constScanLine(y),
                    stride);
    return pixels;
}

std::filesystem::path MemoPicturePath(const std::filesystem::path& folder,
                                      std::string_view memoTitle, int channel) {
    std::string title(memoTitle);
    // Colons in the memo title become dots: for example, 12:30:05 gives 12.30.05 before the camera
    // tag and .jpg.
    std::replace(title.begin(), title.end(), ':', '.');
    return folder / (title + "_" + CameraName(channel, CameraNameForm::FileTag) + ".jpg");
}

// ---------------------------------------------------------------------------------------------

CJpegPictureWriter::CJpegPictureWriter(JpegSaveSettings settings)
    : settings_(std::move(settings)) {}

bool CJpegPictureWriter::Write(std::span<const std::uint8_t> block, const DecodedFrame& picture,
                               const std::filesystem::path& path) {
    bool encoded = false;
    // A single-field picture is saved at full height.
    if (IsSingleField(picture.width, picture.height)) {
        // DoubleLines fills a buffer of twice as many pixels, and the encoder is then given twice
        // the height.
        doubled_.resize(picture.pixels.size() * 2);
        encoded =
            DoubleLines(picture.width, picture.height, picture.pixels, doubled_) &&
            encoder_.Encode(block, picture.width, picture.height * 2, doubled_, settings_.quality);
    } else {
        encoded = encoder_.Encode(block, picture.width, picture.height, picture.pixels,
                                  settings_.quality);
    }
    if (!encoded)
        return false;
    // A temporary file in the folder, renamed when whole; removed on any failure. A span writes
    // many pictures in a row, so they are not flushed to disk one by one.
    return ReplaceFileAtomically(path, AsText(encoder_.EncodedData()), false);
}

JpegSave CJpegPictureWriter::Save(const CDriveRecChannel& channel, FramePosition at,
                                  const std::filesystem::path& folder,
                                  std::filesystem::path* path) {
    return Save(channel.m_arrFiles, channel.m_nChannel, at, folder, path);
}

JpegSave CJpegPictureWriter::Save(std::span<const CInfoVdxFile> files, int channel,
                                  FramePosition at, const std::filesystem::path& folder,
                                  std::filesystem::path* path) {
    // The channel is checked before it is used to index settings_.options.
    const FRAMEINFOVIDEO* record = RecordAt(files, at);
    if (record == nullptr || channel < 0 || channel > 3)
        return JpegSave::Unreadable;
    const PictureOptions& options = settings_.options[static_cast<std::size_t>(channel)];
    DecodedFrame picture = decoder_.Decode(files, at, options);
    const std::vector<std::uint8_t> block =
        ReadFrameBlock(files[static_cast<std::size_t>(at.file)], at.frame);
    // An undecodable picture or an empty raw block counts as unreadable rather than as a write
    // failure, so batch saves go on.
    if (picture.Empty() || block.empty())
        return JpegSave::Unreadable;
    // A picture flagged hidden is saved as settings_.hiddenPicture stretched to the decoded size,
    // or as black when that image is null.
    if ((record->byFlags & kFlagHiddenPicture) != 0) {
        hidden_ = HiddenPicturePixels(settings_.hiddenPicture, picture.width, picture.height);
        picture.pixels = hidden_;
    }
    // The file name comes from the record's time and the channel, so saving the same picture again
    // replaces the file.
    const std::filesystem::path target = StillImagePath(folder, record->stTime, channel);
    if (!Write(block, picture, target)) {
        TRACE("Fail to save %s", target.string().c_str());
        return JpegSave::WriteFailed;
    }
    if (path != nullptr)
        *path = target;
    return JpegSave::Written;
}

// ---------------------------------------------------------------------------------------------

JpegSaveOutcome SaveCurrentPictures(std::span<const CDriveRecChannel> channels, unsigned cameraMask,
                                    const std::filesystem::path& folder,
                                    CJpegPictureWriter& writer) {
    JpegSaveOutcome outcome;
    for (const CDriveRecChannel& channel : channels) {
        // Cameras outside the mask and channels with no current picture are skipped and leave no
        // trace in the outcome.
        if (!HasCamera(cameraMask, channel.m_nChannel) || channel.CurrentFrame() == nullptr)
            continue;
        std::filesystem::path written;
        const JpegSave result = writer.Save(
            channel, {channel.m_nCurFile, channel.CurrentFrameIndex()}, folder, &written);
        if (result == JpegSave::WriteFailed) {
            outcome.failed = true;
            break;
        }
        if (result == JpegSave::Written)
            outcome.files.push_back(written);
    }
    return outcome;
}

std::int64_t JpegSpan::StepMs() const {
    // The rate is clamped to the range 1 to 1000 first: 3 pictures a second gives 333 ms, and 0
    // gives 1000 ms.
    return std::max(1000 / std::clamp(picturesPerSecond, 1, 1000), 1);
}

bool ChannelHasPicturesIn(const CDriveRecChannel& channel, const JpegSpan& span) {
    // Uses the same frame span as ConvertSpan, so true means ConvertSpan would find at least one
    // picture.
    CFrameSpan pictures(channel, span.fromMs, span.toMs, span.StepMs(), true);
    return pictures.Next().has_value();
}

JpegSaveOutcome ConvertSpan(const CDriveRecChannel& channel, const JpegSpan& span,
                            const std::filesystem::path& folder, CJpegPictureWriter& writer,
                            const std::atomic<bool>& cancel, IJpegSpanProgress* progress) {
    JpegSaveOutcome outcome;
    // Only key pictures are taken; the rate starts again after a gap in the recording.
    CFrameSpan pictures(channel, span.fromMs, span.toMs, span.StepMs(), true);
    // At least 1, so that a span whose ends are equal does not divide by zero.
    const std::int64_t length = std::max<std::int64_t>(span.toMs - span.fromMs, 1);
    while (true) {
        // Cancelling is checked before each picture, so a save that is under way completes before
        // the loop stops.
        if (cancel.load()) {
            outcome.cancelled = true;
            break;
        }
        const std::optional<FramePosition> at = pictures.Next();
        if (!at)
            break;
        std::filesystem::path written;
        const JpegSave result = writer.Save(channel, *at, folder, &written);
        if (result == JpegSave::WriteFailed) {
            outcome.failed = true;
            break;
        }
        if (result == JpegSave::Written)
            outcome.files.push_back(written);
        if (progress != nullptr) {
            const std::int64_t time = ToRecorderMs(RecordAt(channel, *at)->stTime);
            // Progress is the share of the span reached by the saved picture's time: for a span
            // from 0 to 10000 ms, a picture at 2500 ms reports 25.
            progress->OnProgress(static_cast<int>(
                std::clamp<std::int64_t>((time - span.fromMs) * 100 / length, 0, 100)));
        }
    }
    // The final 100 is sent only when outcome.Succeeded().
    if (progress != nullptr && outcome.Succeeded())
        progress->OnProgress(100);
    return outcome;
}

JpegSaveOutcome SaveMemoPictures(const std::string& memoAudioPath, unsigned cameraMask,
                                 const std::filesystem::path& folder, CJpegPictureWriter& writer) {
    JpegSaveOutcome outcome;
    CCodecJpg decoder;
    const std::string_view title = TitleOfPath(memoAudioPath);
    for (int channel = 0; channel < 4; ++channel) {
        if (!HasCamera(cameraMask, channel))
            continue;
        const std::optional<std::string> picturePath =
            MemoPictureForAudio(memoAudioPath, channel + 1);
        if (!picturePath)
            continue;
        // Reading one byte past the limit lets an oversized file be told apart from one of exactly
        // the limit.
        const auto bytes = ReadWholeFile(*picturePath, kMaxMemoPictureBytes + 1);
        if (!bytes || bytes->empty() || bytes->size() > kMaxMemoPictureBytes) {
            TRACE("Fail to read memo picture %s", picturePath->c_str());
            continue;
        }
        const std::span<const std::uint8_t> block(
            reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        // Decoding checks the file and gives the picture that Write encodes together with the
        // original bytes.
        if (!decoder.Decode(block, PictureOptions{})) {
            TRACE("Fail to decoding");
            continue;
        }
        const std::filesystem::path target = MemoPicturePath(folder, title, channel);
        if (!writer.Write(block, decoder.GetPicture(), target)) {
            TRACE("Fail to save %s", target.string().c_str());
            // A read or decode failure only skips that camera, but a failed write ends the whole
            // memo save.
            outcome.failed = true;
            break;
        }
        outcome.files.push_back(target);
    }
    return outcome;
}

} // namespace trevix
