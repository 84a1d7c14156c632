/*
 * Turns the Save AVI commands into calls of the AVI export functions, reaching the viewer only
 * through the IAviExportHost given at construction. A recording or log preview is checked, then
 * described as a span of times, the rate items and the cameras offered, and passed with its export
 * call to RunDialog, which fills the AVI dialog's setup and runs it modally. Memo conversion asks
 * only for a folder and converts on the calling thread. All tools point at the overlay_ member.
 */
#include "export/ui/AviExport.h"

#include "app/ViewerConfig.h"
#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "export/ui/AviExportHost.h"
#include "export/ui/DlgSaveAVI.h"
#include "export/ui/DlgSaveMemo.h"
#include "export/ui/JpegExport.h"
#include "recorder/DriveRecInfo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <vector>

namespace trevix {

namespace {

QString Caption() {
    return LangText("GUI", "SaveAVI", "Save as AVI");
}

} // namespace

// With no primary screen the display counts as true colour; a 16-bit screen gives false, and memo
// conversion then warns that no on-screen display is drawn.
bool CAviExport::TrueColour() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr || screen->depth() >= 24;
}

void CAviExport::ShowMessage(std::string_view key, std::string_view englishDefault) {
    host_.Messages().ShowMessage(host_.DialogParent(), Caption(),
                                 LangText("Message", key, englishDefault));
}

// Each call copies the host's current still-picture settings; progress stays unset here and is set
// per run by RunDialog's wrapper.
AviExportTools CAviExport::Tools() {
    AviExportTools tools;
    tools.pictures = host_.StillSettings();
    tools.overlay = &overlay_;
    return tools;
}

void CAviExport::RunDialog(const Span& span, int rateItems, std::array<bool, 4> cameras, Run run) {
    SaveAviSetup setup;
    setup.folder = host_.Config().SaveAviFolder();
    setup.firstMs = span.firstMs;
    setup.lastMs = span.lastMs;
    setup.fromMs = span.fromMs;
    setup.toMs = span.toMs;
    setup.rateItems = rateItems;
    setup.cameras = cameras;
    setup.trueColour = TrueColour();
    setup.messages = &host_.Messages();
    setup.mounts = host_.Mounts();
    setup.chooseFolder = [this](const QString& title, const QString& start) {
        return host_.ChooseFolder(title, start);
    };
    setup.keepFolder = [this](const std::string& folder) {
        host_.Config().SetSaveAviFolder(folder);
    };
    // The tools are made here, on the user-interface thread; the worker only uses them.
    setup.run = [tools = Tools(), run = std::move(run)](const AviExportChoice& choice,
                                                        IAviProgress& progress,
                                                        const std::atomic<bool>& cancel) {
        // A copy per run, so one run's progress pointer never lands in the captured tools.
        AviExportTools own = tools;
        own.progress = &progress;
        return run(choice, own, cancel);
    };
    CDlgSaveAVI dialog(std::move(setup), host_.DialogParent());
    dialog.exec();
}

void CAviExport::SaveRecording(bool normalList) {
    const CDriveRecInfo* recording = host_.CurrentRecording();
    if (recording == nullptr) {
        ShowMessage("NoEventLoaded", "No Event is loaded");
        return;
    }
    // One rate per channel that has files, read from its first file; empty channels add nothing.
    std::vector<double> rates;
    for (const CDriveRecChannel& channel : recording->Channels())
        if (!channel.m_arrFiles.empty())
            rates.push_back(channel.m_arrFiles.front().GetFrameRate());
    // A normal recording starts at the picture shown; an event at its beginning.
    const std::int64_t shown =
        std::clamp(host_.ShownTimeMs(), recording->BeginMs(), recording->EndMs());
    // With a recording from 1000 to 5000 ms and the shown time at 7000, shown becomes 5000; a
    // Normal list then offers the span from 5000 to 5000, an Event list from 1000 to 5000.
    const Span span{recording->BeginMs(), recording->EndMs(),
                    normalList ? shown : recording->BeginMs(),
                    normalList ? shown : recording->EndMs()};
    RunDialog(span, AviRateItems(rates), host_.RecordedCameras(),
              [recording](const AviExportChoice& choice, const AviExportTools& tools,
                          const std::atomic<bool>& cancel) {
                  return ExportRecordingAvi(*recording, choice, tools, cancel);
              });
}

void CAviExport::SaveLogPreview() {
    const std::optional<LogPreviewVideo> video = host_.PreviewVideo();
    if (!video || video->files.empty()) {
        ShowMessage("NoPreviewImg", "No Preview image");
        return;
    }
    std::array<bool, 4> cameras{};
    // A channel outside 0-3 is clamped, so channel 5 ticks camera 3 and -1 ticks camera 0; only
    // that one camera is offered.
    cameras[static_cast<std::size_t>(std::clamp(video->channel, 0, 3))] = true;
    const Span span{video->firstMs, video->lastMs, video->firstMs, video->lastMs};
    RunDialog(span, 1, cameras,
              [this, video = *video](const AviExportChoice& choice, const AviExportTools& tools,
                                     const std::atomic<bool>& cancel) {
                  return ExportLogPreviewAvi(
                      video.files, video.channel,
                      [this](std::int64_t ms) { return host_.LogCovers(ms); }, choice, tools,
                      cancel);
              });
}

void CAviExport::ConvertMemos() {
    const std::vector<std::string> memos = host_.TickedMemos();
    if (memos.empty()) {
        ShowMessage("NoSelectedMemo", "No Memo is selected");
        return;
    }
    // The warning does not stop the conversion.
    if (!TrueColour())
        ShowMessage("NoTrueColorOSDWarn", "Display is not true color, OSD won't be displayed.");
    CDlgSaveMemo folderDialog(
        false, host_.Config().SaveAviFolder(), &host_.Messages(),
        [this](const QString& title, const QString& start) {
            return host_.ChooseFolder(title, start);
        },
        host_.Mounts(), host_.DialogParent());
    if (folderDialog.exec() != QDialog::Accepted)
        return;
    const std::filesystem::path folder(folderDialog.Folder());
    // The conversion blocks this thread; the wait cursor is restored before any message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AviExportOutcome outcome = ConvertMemosAvi(memos, folder, Tools());
    QApplication::restoreOverrideCursor();
    // Success needs no error and at least one file written; only then is the folder kept as the
    // next default.
    if (!outcome.error && !outcome.files.empty()) {
        host_.Config().SetSaveAviFolder(folder.string());
        ShowMessage("AVIOK", "AVI OK");
    } else {
        ShowMessage("AVIError", "AVI Error");
    }
}

} // namespace trevix
