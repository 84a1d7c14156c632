/*
 * Runs the Print command. It captures the screen images, then shows CDlgSaveJpeg in print mode
 * with a span taken from the log preview video or the current recording. Prepare then builds a
 * PrintJob and a picture source for the loaded list kind. CDlgPrintPreview shows the document
 * built from them. Prepared keeps the picture source and the log samples it was built with
 * together, and it stays in scope in Run until the preview closes.
 */
#include "export/ui/PrintImages.h"

#include "app/RecordingKind.h"
#include "app/ViewerConfig.h"
#include "app/ui/CommandHandler.h"
#include "export/ui/DlgSaveJpeg.h"
#include "export/ui/JpegExport.h"
#include "export/ui/PrintHost.h"
#include "recorder/DriveRecInfo.h"

#include <QPrinterInfo>

#include <algorithm>

namespace trevix {

namespace {

// Each camera's files of a recording.
PrintChannelFiles FilesOf(const CDriveRecInfo& recording) {
    // Channels outside 0..3 are dropped; a later channel with the same number overwrites an
    // earlier one.
    PrintChannelFiles files;
    for (const CDriveRecChannel& channel : recording.Channels())
        if (channel.m_nChannel >= 0 && channel.m_nChannel < 4)
            files[static_cast<std::size_t>(channel.m_nChannel)] = channel.m_arrFiles;
    return files;
}

// The pictures shown at the current position of the cameras of mask.
std::vector<PrintFrameInfo> ShownFrames(const CDriveRecInfo& recording, unsigned mask) {
    // Only chosen channels that have a current frame contribute. Each frame pairs the channel with
    // its current file index and frame index.
    std::vector<PrintFrameInfo> frames;
    for (const CDriveRecChannel& channel : recording.Channels())
        if (HasCamera(mask, channel.m_nChannel) && channel.CurrentFrame() != nullptr)
            frames.push_back(
                {channel.m_nChannel, 0, {channel.m_nCurFile, channel.CurrentFrameIndex()}});
    return frames;
}

std::string RecorderIdOf(const PrintChannelFiles& files, const std::vector<PrintFrameInfo>& frames,
                         const PrintCardFacts& card) {
    // The recorder id comes from the first frame's channel files at its position; it is empty
    // without frames.
    if (frames.empty())
        return {};
    return FactsOfRecord(files[static_cast<std::size_t>(frames.front().channel)], frames.front().at,
                         card)
        .recorderId;
}

} // namespace

CPrintImages::Prepared CPrintImages::Prepare(const SaveJpegChoice& choice,
                                             const PrintScreenImages& screens) const {
    Prepared prepared;
    PrintJob& job = prepared.job;
    const PrintCardFacts card = host_.CardFacts();
    // Current prints the shown pictures; otherwise the dialog's span, cameras and rate select
    // them.
    const bool current = choice.images == JpegImages::Current;
    switch (host_.LoadedKind()) {
    case kLoadedMemo: {
        job.kind = PrintKind::Memo;
        auto memos =
            std::make_unique<CMemoPrintPictures>(host_.TickedMemos(), card, host_.CardRoot());
        job.frames = memos->Frames(choice.cameraMask);
        prepared.pictures = std::move(memos);
        break;
    }
    case kLoadedLog: {
        job.kind = PrintKind::Log;
        job.report.graph = screens.graph;
        job.report.logView = screens.logView;
        job.report.map = screens.map;
        job.report.zoom = host_.GraphZoom();
        job.report.sample = host_.ShownLogSample();
        // logTime is set only when a sample is shown; printTime is always the time the job is
        // prepared.
        if (job.report.sample)
            job.report.logTime = FromRecorderMs(job.report.sample->llTime);
        job.report.printTime = FromRecorderMs(NowRecorderMs());
        PrintChannelFiles files;
        // Without a preview video, the files stay empty and the job gets no frames, but it still
        // carries the report pages. The video's channel is clamped to 0..3.
        if (const std::optional<LogPreviewVideo> video = host_.PreviewVideo()) {
            files[static_cast<std::size_t>(std::clamp(video->channel, 0, 3))] = video->files;
            if (current) {
                // Current mode prints at most one picture, the one the preview pane shows.
                if (const std::optional<PreviewPicture> shown = host_.ShownPreviewPicture())
                    job.frames.push_back({shown->channel, 0, shown->at});
            } else {
                job.frames = SelectPrintFrames(files, choice.cameraMask, choice.fromMs, choice.toMs,
                                               choice.picturesPerSecond);
            }
        }
        job.recorderId = RecorderIdOf(files, job.frames, card);
        prepared.logSamples = host_.LogSamples();
        prepared.pictures = std::make_unique<CRecordingPrintPictures>(files, host_.StillSettings(),
                                                                      card, prepared.logSamples);
        break;
    }
    default: {
        // Every kind other than memo and log lands here: normal lists become Normal and all others
        // Event. A null recording leaves the job with its kind and nothing else.
        job.kind = host_.LoadedKind() == kLoadedNormal ? PrintKind::Normal : PrintKind::Event;
        const CDriveRecInfo* recording = host_.CurrentRecording();
        if (recording == nullptr)
            break;
        const PrintChannelFiles files = FilesOf(*recording);
        // The shown pictures are masked with the shown cameras, as in the JPEG export; a span uses
        // the chosen cameras only.
        job.frames = current ? ShownFrames(*recording, choice.cameraMask & host_.ShownCameras())
                             : SelectPrintFrames(files, choice.cameraMask, choice.fromMs,
                                                 choice.toMs, choice.picturesPerSecond);
        job.recorderId = RecorderIdOf(files, job.frames, card);
        // The GPS times of the pictures come from the card's logs.
        prepared.logSamples =
            CardLogSamples(host_.CardRoot(), recording->BeginMs(), recording->EndMs());
        prepared.pictures = std::make_unique<CRecordingPrintPictures>(files, host_.StillSettings(),
                                                                      card, prepared.logSamples);
        break;
    }
    }
    return prepared;
}

PrintPreviewSetup CPrintImages::PreviewSetup() const {
    PrintPreviewSetup setup;
    setup.messages = &host_.Messages();
    setup.vendor = host_.Config().Vender();
    setup.printDialog = [this](QPrinter& printer, QWidget* parent) {
        return host_.RunPrintDialog(printer, parent);
    };
    setup.pageSetupDialog = [this](QPrinter& printer, QWidget* parent) {
        return host_.RunPageSetupDialog(printer, parent);
    };
    setup.choosePdf = [this](const QString& title, const QString& start) {
        return host_.ChoosePdfFile(title, start);
    };
    // A PDF starts in the JPEG save folder; printing does not update that folder.
    setup.pdfFolder = QString::fromStdString(host_.Config().SaveJpgFolder());
    return setup;
}

void CPrintImages::Run() {
    // Captured before the dialog opens, so the images show the screen as it was when the command
    // started.
    const PrintScreenImages screens = host_.CaptureScreens();
    const int kind = host_.LoadedKind();

    SaveJpegSetup setup;
    setup.mode = SaveJpegMode::Print;
    setup.folder = host_.Config().SaveJpgFolder();
    setup.messages = &host_.Messages();
    setup.printerName = QPrinterInfo::defaultPrinterName().toStdString();
    // A log takes its span from the preview video and sets no rate list. A memo list sets neither
    // a span nor a rate.
    if (kind == kLoadedLog) {
        if (const std::optional<LogPreviewVideo> video = host_.PreviewVideo()) {
            setup.fromMs = video->firstMs;
            setup.toMs = video->lastMs;
        }
    } else if (const CDriveRecInfo* recording = host_.CurrentRecording();
               recording != nullptr && kind != kLoadedMemo) {
        setup.rateListSize = RateListSize(RecordingPictureRate(*recording));
        setup.fromMs = recording->BeginMs();
        setup.toMs = recording->EndMs();
    }
    CDlgSaveJpeg choose(std::move(setup), host_.DialogParent());
    if (choose.exec() != QDialog::Accepted)
        return;

    Prepared prepared = Prepare(choose.Choice(), screens);
    // The page size is fixed to A4 after Prepare, whatever the list kind.
    prepared.job.pageMm = kA4Mm;
    CPrintDocument document(std::move(prepared.job), *prepared.pictures);
    CDlgPrintPreview preview(document, PreviewSetup(), host_.DialogParent());
    preview.exec();
}

} // namespace trevix
