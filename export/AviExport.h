// The AVI export without windows: a span of a recording's cameras, one file per camera (or, for
// MP4, all cameras in one picture), the log's preview video, and memos as one-picture files.
// Pictures are decoded, line-doubled when they are single fields, replaced by the hidden-picture
// image when flagged, get the panes' on-screen display drawn in, and are re-encoded; the
// recording's sound goes in a second at a time. The functions run on a worker thread and read
// the cancel flag before every picture.
#pragma once

#include "export/AviChoices.h"
#include "export/AviSinks.h"
#include "export/JpegSnapshots.h"
#include "recorder/PaneFrame.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace trevix {

class CDriveRecInfo;

// The dialog's choices.
struct AviExportChoice {
    std::filesystem::path folder;
    std::string name;
    AviSpan span;
    int chosenRate = 1;
    bool lastRateItem = false; // the list's last item: the source's own rate
    AviCodec codec = AviCodec::Jpeg;
    int quality = 70;
    unsigned cameraMask = kAllCameras;
    bool grid = false; // MP4 only: the chosen cameras 2 x 2 in one picture
};

// Draws a picture's on-screen display into it, as the panes draw it.
class IAviOverlay {
public:
    virtual ~IAviOverlay() = default;
    // bgr: width x height, 3 bytes a pixel, top row first. memo: the picture is a memo's.
    virtual void Draw(std::span<std::uint8_t> bgr, int width, int height, const PaneFrame& frame,
                      std::uint8_t eventCodeEx, std::uint8_t phase, bool memo) = 0;
};

// Told how far an export has come (on the worker's thread).
class IAviProgress {
public:
    virtual ~IAviProgress() = default;
    // A camera's file begins; its progress runs from 0 to steps (seconds of the span).
    virtual void OnFileStart(int channel, int steps) = 0;
    virtual void OnProgress(int step) = 0;
};

// What an export needs besides the choice.
struct AviExportTools {
    JpegSaveSettings pictures; // decoding per camera and the hidden-picture image
    IAviOverlay* overlay = nullptr;
    IAviProgress* progress = nullptr;
    std::string mpeg4Library = kXvidLibraryFile;
};

struct AviFileResult {
    std::filesystem::path path;
    int frames = 0;
    int audioSeconds = 0;
};

// The files written whole, and whether a file failed (it was given up, the export went on with
// the next camera) or the user cancelled (the file being written was removed).
struct AviExportOutcome {
    std::vector<AviFileResult> files;
    bool error = false;
    bool cancelled = false;
};

// The span of the recording's chosen cameras.
AviExportOutcome ExportRecordingAvi(const CDriveRecInfo& recording, const AviExportChoice& choice,
                                    const AviExportTools& tools, const std::atomic<bool>& cancel);

// The log's preview video of camera channel (its key pictures, files): a picture goes in only
// when the log has a sample for its second (logCovers, recorder milliseconds).
AviExportOutcome ExportLogPreviewAvi(std::span<const CInfoVdxFile> files, int channel,
                                     const std::function<bool(std::int64_t)>& logCovers,
                                     const AviExportChoice& choice, const AviExportTools& tools,
                                     const std::atomic<bool>& cancel);

// Each memo (its sound file path) as one file per camera picture it has: the picture with its
// display, and the memo's sound.
AviExportOutcome ConvertMemosAvi(std::span<const std::string> memoAudioPaths,
                                 const std::filesystem::path& folder, const AviExportTools& tools);

// The samples of a memo sound file: its bytes without the first two and the last two.
std::span<const std::uint8_t> MemoSoundSamples(std::span<const std::uint8_t> file);

} // namespace trevix
