// Still pictures of a loaded recording or a memo as JPEG files: the pictures shown at the current
// position, the key pictures of a time span of one camera at a chosen rate, and the pictures of
// a memo. Every file keeps the recorder's segments of its picture (frame header included) and is
// written to a temporary name in the target folder and renamed when whole, so a failure (a full
// disk, a folder that went away) never leaves a half-written file under a final name.
#pragma once

#include "codec/CodecJpg.h"
#include "codec/DecodedFrame.h"
#include "recorder/FrameDecoder.h"

#include <QImage>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

class CDriveRecChannel;

// Camera mask bits: bit 0 Front, bit 1 Interior, bit 2 Rear, bit 3 Side.
inline constexpr unsigned kAllCameras = 0x0F;
inline constexpr bool HasCamera(unsigned mask, int channel) {
    return channel >= 0 && channel < 4 && (mask & (1u << channel)) != 0;
}

inline constexpr int kJpegQuality = 90;
// The most pictures a second the rate list offers.
inline constexpr int kMaxJpegRate = 30;

// What the JPEG dialog hands back: the folder, which pictures, the cameras and the span.
enum class JpegImages { Current = 0, Selected = 2 };
struct SaveJpegChoice {
    std::string folder;
    JpegImages images = JpegImages::Current;
    unsigned cameraMask = 0;
    int picturesPerSecond = 1;
    std::int64_t fromMs = 0; // recorder milliseconds, milliseconds 0
    std::int64_t toMs = 0;   // recorder milliseconds, milliseconds 999
};

// The span length in whole seconds as the dialog shows it: end minus start plus 1.
std::int64_t SpanSeconds(std::int64_t fromMs, std::int64_t toMs);
// The top of the rate list: the recording's pictures a second, rounded, within 1 ... 30.
int RateListSize(double picturesPerSecond);

// How the pictures are decoded and what stands in for a hidden one.
struct JpegSaveSettings {
    std::array<PictureOptions, 4> options{}; // per channel (CamFlip, deinterlace, deblock)
    QImage hiddenPicture;                    // the panes' hidden-picture image; black when null
    int quality = kJpegQuality;
};

// The picture a pane shows in place of a hidden one: image stretched over width x height, as
// 24-bit BGR rows; black when image is null.
std::vector<std::uint8_t> HiddenPicturePixels(const QImage& image, int width, int height);

// "<folder>/<memo title with ':' as '.'>_<camera tag>.jpg".
std::filesystem::path MemoPicturePath(const std::filesystem::path& folder,
                                      std::string_view memoTitle, int channel);

// The picture a log list's preview shows: its files, its place and its camera.
struct PreviewPicture {
    std::span<const CInfoVdxFile> files;
    FramePosition at;
    int channel = 0;
};

// What happened to one picture.
enum class JpegSave {
    Written,
    Unreadable,  // the picture could not be read or decoded: passed over
    WriteFailed, // the file could not be written whole (the folder is full or gone)
};

// Decodes pictures of a recording's channels and writes them. One object per thread.
class CJpegPictureWriter {
public:
    explicit CJpegPictureWriter(JpegSaveSettings settings);

    // Writes the picture at `at` of channel into folder under its still-picture name; path is
    // the file written.
    JpegSave Save(const CDriveRecChannel& channel, FramePosition at,
                  const std::filesystem::path& folder, std::filesystem::path* path = nullptr);
    // The same for files of camera channel that are not a recording's (a log's preview).
    JpegSave Save(std::span<const CInfoVdxFile> files, int channel, FramePosition at,
                  const std::filesystem::path& folder, std::filesystem::path* path = nullptr);

    // Encodes picture with the segments of block (a picture block or a JPEG file) and writes it
    // whole to path. False when it cannot be encoded or written.
    bool Write(std::span<const std::uint8_t> block, const DecodedFrame& picture,
               const std::filesystem::path& path);

    const JpegSaveSettings& Settings() const { return settings_; }

private:
    JpegSaveSettings settings_;
    CFrameDecoder decoder_;
    CCodecJpg encoder_;
    std::vector<std::uint8_t> doubled_;
    std::vector<std::uint8_t> hidden_;
};

// The outcome of a save: the files written in order, and whether a write failed (the save
// stopped there) or the user cancelled.
struct JpegSaveOutcome {
    std::vector<std::filesystem::path> files;
    bool failed = false;
    bool cancelled = false;
    bool Succeeded() const { return !failed && !cancelled; }
};

// The current picture of every camera of cameraMask that has one.
JpegSaveOutcome SaveCurrentPictures(std::span<const CDriveRecChannel> channels, unsigned cameraMask,
                                    const std::filesystem::path& folder,
                                    CJpegPictureWriter& writer);

// A time span of one camera: from fromMs to toMs (recorder milliseconds, both included) at most
// picturesPerSecond key pictures a second.
struct JpegSpan {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    int picturesPerSecond = 1;
    // 1000 / pictures a second (integer division), at least 1.
    std::int64_t StepMs() const;
};

// Told about the progress of a span conversion (on the converting thread).
class IJpegSpanProgress {
public:
    virtual ~IJpegSpanProgress() = default;
    // 0 ... 100: the last picture's time within the span.
    virtual void OnProgress(int percent) = 0;
};

// The camera's key pictures (JPEG or MPEG-4 intra) of span, at most one per step, each written
// into folder. cancel is read before every picture.
JpegSaveOutcome ConvertSpan(const CDriveRecChannel& channel, const JpegSpan& span,
                            const std::filesystem::path& folder, CJpegPictureWriter& writer,
                            const std::atomic<bool>& cancel, IJpegSpanProgress* progress = nullptr);

// Whether a channel has pictures within span (a camera without any is passed over).
bool ChannelHasPicturesIn(const CDriveRecChannel& channel, const JpegSpan& span);

// The memo pictures of memoAudioPath for the cameras of cameraMask, decoded and written again
// under MemoPicturePath. A camera without picture is passed over.
JpegSaveOutcome SaveMemoPictures(const std::string& memoAudioPath, unsigned cameraMask,
                                 const std::filesystem::path& folder, CJpegPictureWriter& writer);

} // namespace trevix
