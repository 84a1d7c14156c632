/*
 * Writes recordings out as AVI or MP4 files. For each chosen camera, `CChannelExport` walks the
 * pictures in order with `CChannelWalk` and opens the file at the first key picture inside the
 * span. `CAviSchedule` then decides which pictures fill slots and which slots repeat,
 * `CPictureComposer` adds line doubling, the hidden-picture image and the on-screen display, and
 * the due seconds of sound follow each picture. `CGridExport` instead steps slot by slot and puts
 * up to four cameras into one MP4 picture. Memo conversion writes one picture with its sound per
 * file, and `Count` folds each file's end into the outcome.
 */
#include "export/AviExport.h"

#include "catalogue/MemoDisplay.h"
#include "codec/PictureFilters.h"
#include "export/AviSoundTrack.h"
#include "platform/MountTable.h"
#include "platform/TraceLog.h"
#include "playback/PaneOsd.h"
#include "recorder/CardLayout.h"
#include "recorder/DriveRecInfo.h"
#include "recorder/PlayWindows.h"
#include "recorder/Vocabulary.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

namespace trevix {

namespace {

// The size taken when the first picture of a file cannot be decoded.
constexpr int kFallbackWidth = 720;
constexpr int kFallbackHeight = 480;
// One picture buffer of the largest recorder picture, reused for every picture.
constexpr std::size_t kPictureBufferBytes = 720u * 576u * 3u;
constexpr int kMemoJpegQuality = 90;
// Memo sound files larger than this (over an hour of sound) are not read.
constexpr std::size_t kMaxMemoSoundBytes = 32u << 20;

// The pictures of a channel's files in order. A recording's walk ends at the first file whose
// codec is not the first file's; a log's preview spans recordings of either codec.
class CChannelWalk {
public:
    // The files are only viewed, so they must outlive the walk.
    explicit CChannelWalk(std::span<const CInfoVdxFile> files, bool oneCodec = true)
        : files_(files), oneCodec_(oneCodec) {}

    // Starting at frame -1 lets the pre-increment land on frame 0 and skips files without records.
    // The first file with records fixes the codec. A codec change in one-codec mode, or running
    // out of files, parks the walk at the end, so every later call also returns nothing.
    std::optional<FramePosition> Next() {
        while (at_.file < static_cast<int>(files_.size())) {
            const CInfoVdxFile& file = files_[static_cast<std::size_t>(at_.file)];
            if (RecordCount(file) > 0) {
                if (!codec_)
                    codec_ = file.m_nCodec;
                if (oneCodec_ && file.m_nCodec != *codec_)
                    break;
                if (++at_.frame < RecordCount(file))
                    return at_;
            }
            ++at_.file;
            at_.frame = -1;
        }
        at_.file = static_cast<int>(files_.size());
        return std::nullopt;
    }

    // `at` must be a position returned by `Next`.
    const FRAMEINFOVIDEO& Record(FramePosition at) const { return *RecordAt(files_, at); }
    const CInfoVdxFile& File(FramePosition at) const {
        return files_[static_cast<std::size_t>(at.file)];
    }
    // An MPEG-4 predicted picture needs every picture before it decoded.
    bool IsStreamPicture(FramePosition at) const {
        // JPEG-type records inside MPEG-4 files decode on their own, so only the other types
        // count.
        return File(at).m_nCodec == kCodecMpeg4 && Record(at).byType != kFrameTypeJpeg;
    }
    std::span<const CInfoVdxFile> Files() const { return files_; }

private:
    std::span<const CInfoVdxFile> files_;
    bool oneCodec_;
    FramePosition at_{0, -1};
    std::optional<std::uint8_t> codec_;
};

// The rows of a BGR image without the padding a QImage may keep at their ends.
void PackRows(const QImage& image, std::vector<std::uint8_t>& pixels) {
    // Keeps exactly 3 bytes per pixel. A `QImage` row may be padded, for example 16 bytes for a
    // width of 5 instead of 15.
    const std::size_t row = static_cast<std::size_t>(image.width()) * 3;
    pixels.resize(row * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.data() + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
}

// `pixels` views a composer's buffer and stays valid only until the next `Compose` or `Fit` on
// that composer.
struct OutputPicture {
    std::span<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// Makes a decoded picture into the picture of the file: line-doubled when it is a single field,
// the hidden-picture image when flagged, with its on-screen display.
class CPictureComposer {
public:
    explicit CPictureComposer(const AviExportTools& tools) : tools_(tools) {
        // Reserving the largest picture once keeps resizing the buffer from reallocating.
        buffer_.reserve(kPictureBufferBytes);
    }

    OutputPicture Compose(const DecodedFrame& picture, bool doubleLines, PaneFrame osd,
                          std::uint8_t eventCodeEx, std::uint8_t phase, bool memo) {
        const int width = picture.width;
        const int height = doubleLines ? picture.height * 2 : picture.height;
        buffer_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        // When doubling isn't asked for or fails, the pixels are copied as they are, up to the
        // smaller of the two sizes.
        if (!doubleLines || !DoubleLines(picture.width, picture.height, picture.pixels, buffer_))
            std::copy_n(picture.pixels.begin(), std::min(picture.pixels.size(), buffer_.size()),
                        buffer_.begin());
        if ((osd.flags & kFlagHiddenPicture) != 0) {
            // The hidden-picture image is rebuilt only when the picture size changes, then reused.
            if (hiddenWidth_ != width || hiddenHeight_ != height) {
                hidden_ = HiddenPicturePixels(tools_.pictures.hiddenPicture, width, height);
                hiddenWidth_ = width;
                hiddenHeight_ = height;
            }
            // The hidden-picture image replaces the picture's pixels before the display is drawn
            // over it.
            std::copy(hidden_.begin(), hidden_.end(), buffer_.begin());
        }
        if (tools_.overlay != nullptr) {
            // The overlay draws into the composed buffer, so the frame gets the buffer and its
            // final size first.
            osd.pixels = buffer_;
            osd.width = width;
            osd.height = height;
            tools_.overlay->Draw(buffer_, width, height, osd, eventCodeEx, phase, memo);
        }
        return {buffer_, width, height};
    }

    // picture at width x height: itself when it has that size, else stretched to it.
    OutputPicture Fit(OutputPicture picture, int width, int height) {
        if (picture.width == width && picture.height == height)
            return picture;
        // The view wraps the packed buffer without copying; its stride is width x 3.
        const QImage view(picture.pixels.data(), picture.width, picture.height,
                          static_cast<qsizetype>(picture.width) * 3, QImage::Format_BGR888);
        // The scaled image may have padded rows, so `PackRows` packs it into `fitted_`.
        PackRows(view.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                 fitted_);
        return {fitted_, width, height};
    }

private:
    const AviExportTools& tools_;
    std::vector<std::uint8_t> fitted_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> hidden_;
    int hiddenWidth_ = 0;
    int hiddenHeight_ = 0;
};

const PictureOptions& OptionsOf(const AviExportTools& tools, int channel) {
    // Channels are clamped to 0 to 3, so any other channel uses the nearest camera's options.
    return tools.pictures.options[static_cast<std::size_t>(std::clamp(channel, 0, 3))];
}

double FileRate(const AviExportChoice& choice, double sourceRate) {
    const double rate = AviOutputRate(choice.chosenRate, choice.lastRateItem, sourceRate);
    // MP4 files here run at whole pictures a second.
    return choice.codec == AviCodec::Mp4 ? std::max(1.0, std::round(rate)) : rate;
}

int ProgressStep(const AviSpan& span, std::int64_t ms) {
    // Counts the seconds from the span's start, the first second being 1, and treats earlier times
    // as 0. For example, from 10000 and ms 12500 give 3.
    return static_cast<int>(std::clamp<std::int64_t>((ms - span.fromMs) / 1000 + 1, 0, INT32_MAX));
}

// One camera's file.
struct ChannelJob {
    std::span<const CInfoVdxFile> files;
    int channel = 0;
    const CDriveRecAudio* sound = nullptr;     // none: a file without sound
    std::function<bool(std::int64_t)> accepts; // empty: every picture
    bool logPreview = false; // one picture a second, JPEG sources at the chosen rate
    int recordingIndex = 0;
};

// `NoFile` leaves nothing behind, `Written` has closed a kept file, `Failed` marks an error and
// `Cancelled` stops the export.
enum class FileEnd { NoFile, Written, Failed, Cancelled };

class CChannelExport {
public:
    // The walk keeps to one codec unless this is a log's preview; the file name comes from the
    // chosen name, the camera and the codec's extension.
    CChannelExport(const ChannelJob& job, const AviExportChoice& choice,
                   const AviExportTools& tools)
        : job_(job), choice_(choice), tools_(tools), walk_(job.files, !job.logPreview),
          decoder_(tools.mpeg4Library), composer_(tools),
          path_(AviFilePath(choice.folder, choice.name, job.channel,
                            AviFileExtension(choice.codec))) {}

    FileEnd Run(const std::atomic<bool>& cancel, AviFileResult& result) {
        // Each turn handles one picture of the walk, until the walk ends or a picture lies past
        // the span.
        while (const std::optional<FramePosition> at = walk_.Next()) {
            // Yields once a picture so that the user interface stays responsive.
            std::this_thread::yield();
            // A cancel discards any file already opened.
            if (cancel.load())
                return GiveUp(FileEnd::Cancelled);
            const FRAMEINFOVIDEO& record = walk_.Record(*at);
            const std::int64_t ms = FrameMs(record);
            // The first picture past the span's end ends the file.
            if (ms > choice_.span.toMs)
                break;
            if (!sink_) {
                // Until the file is open, pictures before the span, pictures that are not key
                // pictures and pictures the job doesn't accept are skipped. The file therefore
                // starts on a picture that decodes on its own.
                if (ms < choice_.span.fromMs || !IsKeyFrameType(record.byType) ||
                    (job_.accepts && !job_.accepts(ms)))
                    continue;
                if (!OpenAt(*at))
                    return FileEnd::Failed;
            }
            if (tools_.progress != nullptr)
                tools_.progress->OnProgress(ProgressStep(choice_.span, ms));
            const std::optional<FileEnd> end = Take(*at, record, ms);
            if (end)
                return *end;
        }
        // No picture ever opened a file.
        if (!sink_)
            return FileEnd::NoFile;
        // The result is filled even when the file is then dropped; only a `Written` end makes
        // `Count` keep it.
        result = {path_, sink_->Frames(), sink_->AudioSeconds()};
        if (sink_->Frames() == 0) {
            sink_->Discard(); // an empty file is not kept
            return FileEnd::NoFile;
        }
        return sink_->Close() ? FileEnd::Written : FileEnd::Failed;
    }

private:
    FileEnd GiveUp(FileEnd end) {
        if (sink_)
            sink_->Discard();
        return end;
    }

    // The first key picture opens the file: its size, the rate, the sound's start.
    bool OpenAt(FramePosition at) {
        // The first picture is decoded only to learn the file's size. A single field counts as
        // double height, matching the line doubling in `Compose`.
        const DecodedFrame first =
            decoder_.Decode(walk_.Files(), at, OptionsOf(tools_, job_.channel));
        width_ = first.Empty() ? kFallbackWidth : first.width;
        height_ = first.Empty() ? kFallbackHeight : first.height;
        if (IsSingleField(width_, height_))
            height_ *= 2;
        const CInfoVdxFile& file = walk_.File(at);
        double rate = FileRate(choice_, file.GetFrameRate());
        // A log's preview ignores the output rate. JPEG sources run at the chosen rate, at least
        // 1, and other codecs at one picture a second.
        if (job_.logPreview)
            rate = file.m_nCodec == kCodecJpeg ? std::max(choice_.chosenRate, 1) : 1.0;
        // The schedule starts at this picture's time, because `Take` places it first.
        schedule_.emplace(rate);
        if (job_.sound != nullptr)
            sound_.emplace(*job_.sound);
        sink_ = MakeAviSink(choice_.codec, choice_.quality, tools_.mpeg4Library);
        // The last argument asks for a sound stream. On failure the sink is dropped and the camera
        // ends as `Failed`.
        if (!sink_->Open(path_, width_, height_, rate, job_.sound != nullptr)) {
            TRACE("Fail to open %s", path_.string().c_str());
            sink_.reset();
            return false;
        }
        return true;
    }

    // One picture of the walk once the file is open; an end when the file is given up.
    std::optional<FileEnd> Take(FramePosition at, const FRAMEINFOVIDEO& record, std::int64_t ms) {
        const PictureOptions& options = OptionsOf(tools_, job_.channel);
        DecodedFrame picture;
        // Stream pictures are decoded whether or not they fill a slot, so the decoder sees every
        // picture before the next predicted one. Other pictures are decoded only when written.
        const bool decodeAll = walk_.IsStreamPicture(at);
        if (decodeAll)
            picture = decoder_.Decode(walk_.Files(), at, options);
        // This check comes after decoding, so that rejected stream pictures still feed the
        // decoder.
        if (job_.accepts && !job_.accepts(ms))
            return std::nullopt;
        CAviSchedule::Slots placed = schedule_->Place(ms);
        // The last picture of the span does not take a slot beyond its end (nor, in a log's
        // film, beyond the log).
        const std::int64_t slotMs = schedule_->SlotMs(placed.slot);
        // A slot past the span's end, or outside what the job accepts, is not filled, but the
        // repeats before it are still written.
        placed.output =
            placed.output && slotMs <= choice_.span.toMs && (!job_.accepts || job_.accepts(slotMs));
        // Each repeat fills one slot passed over since the last filled one.
        for (int i = 0; i < placed.repeats; ++i)
            if (!sink_->RepeatPicture())
                return GiveUp(FileEnd::Failed);
        if (placed.output) {
            if (!decodeAll)
                picture = decoder_.Decode(walk_.Files(), at, options);
            if (picture.Empty()) {
                if (!sink_->RepeatPicture()) // a damaged picture: the previous one stands
                    return GiveUp(FileEnd::Failed);
            } else {
                // A picture of another size (another recording in a log's preview) is drawn
                // at its own size and then fitted to the file's.
                const OutputPicture out = composer_.Fit(
                    composer_.Compose(
                        picture, IsSingleField(picture.width, picture.height),
                        PictureFrame(job_.channel, picture, walk_.Files(), at, job_.recordingIndex),
                        record.byEventCodeEx, record.byPhase, false),
                    width_, height_);
                if (!sink_->WritePicture(out.pixels, out.width, out.height))
                    return GiveUp(FileEnd::Failed);
            }
        }
        // The seconds of sound due by this picture's time follow it into the file.
        if (sound_)
            for (const std::int64_t start : schedule_->SoundDue(ms))
                sink_->WriteSound(sound_->Second(start));
        return std::nullopt;
    }

    // All three are references, so the job, the choice and the tools must outlive the export.
    const ChannelJob& job_;
    const AviExportChoice& choice_;
    const AviExportTools& tools_;
    CChannelWalk walk_;
    CFrameDecoder decoder_;
    CPictureComposer composer_;
    std::filesystem::path path_;
    std::unique_ptr<IAviSink> sink_;
    std::optional<CAviSchedule> schedule_;
    std::optional<CAviSoundTrack> sound_;
    int width_ = 0;
    int height_ = 0;
};

// Adds one file's end to the outcome; false when the export is to stop (cancelled).
bool Count(FileEnd end, const AviFileResult& file, AviExportOutcome& outcome) {
    // A failed camera marks the outcome as an error and the loop goes on; only a cancel stops it.
    switch (end) {
    case FileEnd::Written:
        outcome.files.push_back(file);
        break;
    case FileEnd::Failed:
        outcome.error = true; // this camera is given up, the next one goes on
        break;
    case FileEnd::Cancelled:
        outcome.cancelled = true;
        return false;
    case FileEnd::NoFile:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// All chosen cameras in one MP4 picture, 2 x 2.

class CGridExport {
public:
    CGridExport(const CDriveRecInfo& recording, const AviExportChoice& choice,
                const AviExportTools& tools)
        : recording_(recording), choice_(choice), tools_(tools) {}

    // Unlike the camera export, this loop is driven by slots rather than pictures. For each slot
    // n, every cell takes its pictures up to the slot's time, and the grid picture is written once
    // per slot. It ends past the span or once every cell has ended.
    FileEnd Run(const std::atomic<bool>& cancel, AviFileResult& result) {
        if (!Start())
            return FileEnd::NoFile;
        // The grid file is always named `_All.mp4`, whatever extension the choice's codec has.
        const std::filesystem::path path = choice_.folder / (choice_.name + "_All.mp4");
        sink_ = MakeAviSink(AviCodec::Mp4, choice_.quality, tools_.mpeg4Library);
        if (!sink_->Open(path, grid_.width(), grid_.height(), rate_, true))
            return FileEnd::Failed;
        // The grid file carries the recording's sound from the schedule's start.
        CAviSoundTrack sound(recording_.Audio());
        for (std::int64_t n = 0;; ++n) {
            std::this_thread::yield();
            if (cancel.load()) {
                sink_->Discard();
                return FileEnd::Cancelled;
            }
            const std::int64_t slotMs = schedule_->SlotMs(n);
            if (slotMs > choice_.span.toMs || AllEnded())
                break;
            if (tools_.progress != nullptr)
                tools_.progress->OnProgress(ProgressStep(choice_.span, slotMs));
            for (Cell& cell : cells_)
                Advance(cell, slotMs + static_cast<std::int64_t>(schedule_->PeriodMs() / 2));
            const QImage& picture = Compose();
            if (!sink_->WritePicture(
                    {picture.constBits(), static_cast<std::size_t>(picture.sizeInBytes())},
                    picture.width(), picture.height())) {
                sink_->Discard();
                return FileEnd::Failed;
            }
            // The seconds of sound due by this slot's time follow its picture.
            for (const std::int64_t start : schedule_->SoundDue(slotMs))
                sink_->WriteSound(sound.Second(start));
        }
        result = {path, sink_->Frames(), sink_->AudioSeconds()};
        return sink_->Close() ? FileEnd::Written : FileEnd::Failed;
    }

private:
    struct Cell {
        int channel = 0;
        std::unique_ptr<CChannelWalk> walk;
        std::unique_ptr<CFrameDecoder> decoder;
        std::unique_ptr<CPictureComposer> composer;
        std::optional<FramePosition> next; // the next picture not taken yet
        QImage picture;                    // the cell's latest picture, cell size
        bool ended = false;
    };

    // Places every chosen camera on its first key picture of the span; false without any.
    bool Start() {
        // The file starts at the earliest first key picture of all cameras and uses the highest
        // source rate among them.
        std::optional<std::int64_t> startMs;
        double sourceRate = 0.0;
        for (const CDriveRecChannel& channel : recording_.Channels()) {
            if (!HasCamera(choice_.cameraMask, channel.m_nChannel) || channel.m_arrFiles.empty())
                continue;
            Cell cell;
            cell.channel = channel.m_nChannel;
            cell.walk = std::make_unique<CChannelWalk>(channel.m_arrFiles);
            cell.decoder = std::make_unique<CFrameDecoder>(tools_.mpeg4Library);
            cell.composer = std::make_unique<CPictureComposer>(tools_);
            // Moves to the camera's first key picture at or after the span's start.
            while ((cell.next = cell.walk->Next())) {
                const FRAMEINFOVIDEO& record = cell.walk->Record(*cell.next);
                if (FrameMs(record) >= choice_.span.fromMs && IsKeyFrameType(record.byType))
                    break;
            }
            // A camera with no key picture inside the span gets no cell.
            if (!cell.next || FrameMs(cell.walk->Record(*cell.next)) > choice_.span.toMs)
                continue;
            const std::int64_t ms = FrameMs(cell.walk->Record(*cell.next));
            startMs = std::min(startMs.value_or(ms), ms);
            sourceRate = std::max<double>(sourceRate, cell.walk->File(*cell.next).GetFrameRate());
            // Only the first camera's first picture sets the cell size; `Advance` stretches the
            // other cameras' pictures to it.
            if (cells_.empty()) {
                const DecodedFrame first = cell.decoder->Decode(cell.walk->Files(), *cell.next,
                                                                OptionsOf(tools_, cell.channel));
                cellWidth_ = first.Empty() ? kFallbackWidth : first.width;
                cellHeight_ = first.Empty() ? kFallbackHeight : first.height;
                if (IsSingleField(cellWidth_, cellHeight_))
                    cellHeight_ *= 2;
                // The decoder is reset so that `Advance` decodes from this same picture again, in
                // sequence.
                cell.decoder->Reset();
            }
            cells_.push_back(std::move(cell));
        }
        if (cells_.empty())
            return false;
        rate_ = FileRate(choice_, sourceRate);
        schedule_.emplace(rate_);
        // The first `Place` fixes slot 0 at the earliest start, which the loop in `Run` counts
        // from.
        schedule_->Place(*startMs);
        // One cell gives a 1 x 1 grid, two give 2 x 1, and three or four give 2 x 2; with three
        // cells the fourth quarter stays black.
        const int columns = cells_.size() > 1 ? 2 : 1;
        const int rows = cells_.size() > 2 ? 2 : 1;
        // H.264 pictures have even sides.
        grid_ =
            QImage((cellWidth_ * columns) & ~1, (cellHeight_ * rows) & ~1, QImage::Format_BGR888);
        grid_.fill(Qt::black);
        for (Cell& cell : cells_) {
            cell.picture = QImage(cellWidth_, cellHeight_, QImage::Format_BGR888);
            cell.picture.fill(Qt::black);
        }
        return true;
    }

    bool AllEnded() const {
        return std::all_of(cells_.begin(), cells_.end(), [](const Cell& c) { return c.ended; });
    }

    // Takes the cell's pictures up to untilMs; the last of them becomes the cell's picture.
    void Advance(Cell& cell, std::int64_t untilMs) {
        std::optional<FramePosition> latest;
        DecodedFrame picture;
        const PictureOptions& options = OptionsOf(tools_, cell.channel);
        while (cell.next && FrameMs(cell.walk->Record(*cell.next)) <= untilMs) {
            // A picture past the span's end leaves the cell with nothing more to take.
            if (FrameMs(cell.walk->Record(*cell.next)) > choice_.span.toMs) {
                cell.next.reset();
                break;
            }
            latest = cell.next;
            // Stream pictures are decoded as they pass, to keep the decoder in sequence. Any other
            // picture empties `picture`, so that only the last one taken is decoded after the
            // loop.
            if (cell.walk->IsStreamPicture(*latest))
                picture = cell.decoder->Decode(cell.walk->Files(), *latest, options);
            else
                picture = {};
            cell.next = cell.walk->Next();
        }
        // A cell ends when its walk runs out or the span is passed; the loop in `Run` stops once
        // every cell has ended.
        cell.ended = !cell.next;
        // With no new picture up to this time, the cell shows its previous picture again.
        if (!latest)
            return;
        if (picture.Empty())
            picture = cell.decoder->Decode(cell.walk->Files(), *latest, options);
        if (picture.Empty())
            return; // a damaged picture: the cell keeps the one before
        const FRAMEINFOVIDEO& record = cell.walk->Record(*latest);
        const OutputPicture out = cell.composer->Compose(
            picture, IsSingleField(picture.width, picture.height),
            PictureFrame(cell.channel, picture, cell.walk->Files(), *latest, 0),
            record.byEventCodeEx, record.byPhase, false);
        // The composer's buffer is reused, so the cell keeps a copy, stretched when its size
        // differs from the cell's.
        const QImage view(out.pixels.data(), out.width, out.height, out.width * 3,
                          QImage::Format_BGR888);
        cell.picture =
            view.size() == cell.picture.size()
                ? view.copy()
                : view.scaled(cell.picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    const QImage& Compose() {
        QPainter painter(&grid_);
        // Cell i goes to column i % 2 and row i / 2.
        for (std::size_t i = 0; i < cells_.size(); ++i)
            painter.drawImage(
                QPoint(static_cast<int>(i % 2) * cellWidth_, static_cast<int>(i / 2) * cellHeight_),
                cells_[i].picture);
        return grid_;
    }

    const CDriveRecInfo& recording_;
    const AviExportChoice& choice_;
    const AviExportTools& tools_;
    std::vector<Cell> cells_;
    std::optional<CAviSchedule> schedule_;
    std::unique_ptr<IAviSink> sink_;
    QImage grid_;
    std::vector<std::uint8_t> gridPixels_;
    double rate_ = 1.0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
};

// ---------------------------------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::size_t limit) {
    // Reading one byte more than the limit shows whether the file is larger than allowed; an empty
    // or oversized file gives nothing.
    const auto text = ReadWholeFile(path, limit + 1);
    if (!text || text->empty() || text->size() > limit)
        return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

// One memo picture and the memo's sound as a one-picture AVI file.
FileEnd ConvertMemoPicture(const std::string& memoAudioPath, int channel,
                           std::span<const std::uint8_t> sound, const std::filesystem::path& folder,
                           const AviExportTools& tools, AviFileResult& result) {
    // The lookup takes channels counted from 1.
    const std::optional<std::string> picturePath = MemoPictureForAudio(memoAudioPath, channel + 1);
    if (!picturePath)
        return FileEnd::NoFile;
    const auto block = ReadBytes(*picturePath, kMaxMemoPictureBytes);
    CCodecJpg codec;
    // An unreadable or undecodable memo picture gives no file and does not count as an error.
    if (!block || !codec.Decode(*block, PictureOptions{})) {
        TRACE("Fail to read memo picture %s", picturePath->c_str());
        return FileEnd::NoFile;
    }
    const DecodedFrame picture = codec.GetPicture();
    PaneFrame frame;
    frame.pane = channel;
    frame.frameType = kFrameTypeJpeg;
    frame.frameSize = static_cast<int>(block->size());
    frame.frameIndex = 0;
    frame.frameCount = 1;
    frame.fileIndex = 0;
    frame.fileName = std::string(TitleOfPath(*picturePath));
    frame.time = FromRecorderMs(MemoTimeMs(memoAudioPath));
    CPictureComposer composer(tools);
    const OutputPicture out =
        composer.Compose(picture, IsSingleField(picture.width, picture.height), frame, 0, 0, true);
    // The composed picture, with its display drawn in, is encoded again as JPEG for the file.
    if (!codec.Encode(*block, out.width, out.height, out.pixels, kMemoJpegQuality))
        return FileEnd::Failed;

    std::string time = FormatTitleTime(TitleOfPath(memoAudioPath));
    // The title time, with ':' replaced by '.', becomes the file's name.
    std::replace(time.begin(), time.end(), ':', '.');
    const std::filesystem::path path = AviFilePath(folder, time, channel);
    CAviWriter writer;
    if (!writer.Open(path, kAviCodecJpeg, true, false, out.width, out.height, 1.0f))
        return FileEnd::Failed;
    writer.WriteVideoFrame(codec.EncodedData(), true, out.height);
    // The sound by whole seconds, the last one filled with silence.
    for (std::size_t at = 0; at < sound.size(); at += kAviAudioSecondBytes) {
        std::array<std::uint8_t, kAviAudioSecondBytes> second{};
        second.fill(kALawSilence);
        const std::size_t count = std::min(kAviAudioSecondBytes, sound.size() - at);
        std::copy_n(sound.begin() + static_cast<std::ptrdiff_t>(at), count, second.begin());
        writer.WriteAudioSecond(second);
    }
    result = {path, writer.VideoFrames(), writer.AudioSeconds()};
    return writer.Close() ? FileEnd::Written : FileEnd::Failed;
}

} // namespace

AviExportOutcome ExportRecordingAvi(const CDriveRecInfo& recording, const AviExportChoice& choice,
                                    const AviExportTools& tools, const std::atomic<bool>& cancel) {
    AviExportOutcome outcome;
    // A grid is made only for MP4; with any other codec the chosen cameras get separate files. The
    // grid reports its start as channel -1.
    if (choice.grid && choice.codec == AviCodec::Mp4) {
        if (tools.progress != nullptr)
            tools.progress->OnFileStart(-1, static_cast<int>(AviDurationSeconds(choice.span)));
        AviFileResult file;
        Count(CGridExport(recording, choice, tools).Run(cancel, file), file, outcome);
        return outcome;
    }
    for (const CDriveRecChannel& channel : recording.Channels()) {
        // Cancelling is also checked between cameras.
        if (cancel.load()) {
            outcome.cancelled = true;
            break;
        }
        if (!HasCamera(choice.cameraMask, channel.m_nChannel) || channel.m_arrFiles.empty())
            continue;
        if (tools.progress != nullptr)
            tools.progress->OnFileStart(channel.m_nChannel,
                                        static_cast<int>(AviDurationSeconds(choice.span)));
        ChannelJob job;
        job.files = channel.m_arrFiles;
        job.channel = channel.m_nChannel;
        // Every camera's file carries the recording's sound.
        job.sound = &recording.Audio();
        AviFileResult file;
        if (!Count(CChannelExport(job, choice, tools).Run(cancel, file), file, outcome))
            break;
    }
    return outcome;
}

AviExportOutcome ExportLogPreviewAvi(std::span<const CInfoVdxFile> files, int channel,
                                     const std::function<bool(std::int64_t)>& logCovers,
                                     const AviExportChoice& choice, const AviExportTools& tools,
                                     const std::atomic<bool>& cancel) {
    AviExportOutcome outcome;
    if (tools.progress != nullptr)
        tools.progress->OnFileStart(channel, static_cast<int>(AviDurationSeconds(choice.span)));
    // The preview holds a channel's normal files, then its event files: the film takes their
    // pictures in time order.
    std::vector<CInfoVdxFile> ordered(files.begin(), files.end());
    const auto firstMs = [](const CInfoVdxFile& file) {
        // Files without records sort last, and the stable sort keeps files with equal first times
        // in their given order.
        return RecordCount(file) > 0 ? FrameMs(file.Records().front()) : INT64_MAX;
    };
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [&](const CInfoVdxFile& a, const CInfoVdxFile& b) { return firstMs(a) < firstMs(b); });
    ChannelJob job;
    job.files = ordered;
    job.channel = channel;
    // The log is asked about the picture's whole second. For example, 12345 ms is checked as
    // 12000. `logCovers` is held by reference for the length of the export.
    job.accepts = [&logCovers](std::int64_t ms) { return logCovers(ms / 1000 * 1000); };
    job.logPreview = true;
    AviFileResult file;
    Count(CChannelExport(job, choice, tools).Run(cancel, file), file, outcome);
    return outcome;
}

std::span<const std::uint8_t> MemoSoundSamples(std::span<const std::uint8_t> file) {
    // Drops the first 2 and the last 2 bytes; a file of 4 bytes or fewer has no samples. For
    // example, 10 bytes give the 6 bytes from offset 2.
    if (file.size() <= 4)
        return {};
    return file.subspan(2, file.size() - 4);
}

AviExportOutcome ConvertMemosAvi(std::span<const std::string> memoAudioPaths,
                                 const std::filesystem::path& folder, const AviExportTools& tools) {
    AviExportOutcome outcome;
    for (const std::string& memo : memoAudioPaths) {
        // An unreadable or oversized sound file gives empty sound, and the memo's pictures are
        // still converted.
        const std::vector<std::uint8_t> sound =
            ReadBytes(memo, kMaxMemoSoundBytes).value_or(std::vector<std::uint8_t>{});
        // Each of the four channels may have its own memo picture; a channel without one gives no
        // file.
        for (int channel = 0; channel < 4; ++channel) {
            AviFileResult file;
            Count(ConvertMemoPicture(memo, channel, MemoSoundSamples(sound), folder, tools, file),
                  file, outcome);
        }
    }
    return outcome;
}

} // namespace trevix
