/*
 * Runs the three Save Jpeg paths: the current recording, the ticked memos and the log preview. The
 * recording path fills a SaveJpegSetup and runs CDlgSaveJpeg, whose save callback calls Save. Save
 * writes the shown pictures directly, or converts a span camera by camera through the progress
 * dialog. The memo and preview paths pick a folder with CDlgSaveMemo, write with
 * CJpegPictureWriter and report through ShowResult. The class holds only its host reference; the
 * saved folder lives in the host's config.
 */
#include "export/ui/JpegExport.h"

#include "app/ViewerConfig.h"
#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "export/ui/DlgMpegToJpeg.h"
#include "export/ui/DlgSaveJpeg.h"
#include "export/ui/DlgSaveMemo.h"
#include "export/ui/JpegExportHost.h"
#include "recorder/DriveRecInfo.h"

#include <QApplication>

namespace trevix {

// The key channel index is clamped to 0..3, so an out-of-range value reads channel 0 or 3. Without
// a current file, it takes the first file with records across the channels in order. It returns
// 1.0 when no file has records, so RateListSize always gets a rate.
double RecordingPictureRate(const CDriveRecInfo& recording) {
    const CDriveRecChannel& key = recording.Channel(std::clamp(recording.KeyChannel(), 0, 3));
    if (const CInfoVdxFile* file = key.CurrentFile())
        return file->GetFrameRate();
    for (const CDriveRecChannel& channel : recording.Channels())
        for (const CInfoVdxFile& file : channel.m_arrFiles)
            if (RecordCount(file) > 0)
                return file.GetFrameRate();
    return 1.0;
}

void CJpegExport::SaveRecording() {
    const CDriveRecInfo* recording = host_.CurrentRecording();
    const QString caption = LangText("GUI", "SaveJpeg", "Save images as Jpeg");
    // With no current recording, the user gets the no-event message and no dialog opens.
    if (recording == nullptr) {
        host_.Messages().ShowMessage(host_.DialogParent(), caption,
                                     LangText("Message", "NoEventLoaded", "No Event is loaded"));
        return;
    }
    SaveJpegSetup setup;
    setup.mode = SaveJpegMode::Save;
    setup.folder = host_.Config().SaveJpgFolder();
    setup.rateListSize = RateListSize(RecordingPictureRate(*recording));
    setup.fromMs = recording->BeginMs();
    setup.toMs = recording->EndMs();
    setup.messages = &host_.Messages();
    setup.mounts = host_.Mounts();
    setup.chooseFolder = [this](const QString& title, const QString& start) {
        return host_.ChooseFolder(title, start);
    };
    // Captures the recording pointer; the callback runs only inside the modal dialog below, while
    // the pointer is still in use.
    setup.save = [this, recording](const SaveJpegChoice& choice) {
        return Save(*recording, choice);
    };
    CDlgSaveJpeg dialog(std::move(setup), host_.DialogParent());
    dialog.exec();
    // The folder is kept only when the dialog reports Saved, so cancelling leaves the stored
    // folder unchanged.
    if (dialog.Saved())
        host_.Config().SetSaveJpgFolder(dialog.Choice().folder);
}

JpegSaveOutcome CJpegExport::Save(const CDriveRecInfo& recording, const SaveJpegChoice& choice) {
    const std::filesystem::path folder(choice.folder);
    const JpegSaveSettings settings = host_.StillSettings();
    // For the shown pictures, the chosen cameras are masked with the shown ones. Example: a choice
    // of 0b0011 and shown cameras 0b0110 leave 0b0010, so only bit 1's camera is written.
    if (choice.images == JpegImages::Current) {
        CJpegPictureWriter writer(settings);
        return SaveCurrentPictures(recording.Channels(), choice.cameraMask & host_.ShownCameras(),
                                   folder, writer);
    }
    const JpegSpan span{choice.fromMs, choice.toMs, choice.picturesPerSecond};
    JpegSaveOutcome all;
    for (const CDriveRecChannel& channel : recording.Channels()) {
        // Skips cameras that were not chosen or have no pictures inside the span.
        if (!HasCamera(choice.cameraMask, channel.m_nChannel) ||
            !ChannelHasPicturesIn(channel, span))
            continue;
        // The progress dialog shows its own window: the wait cursor is not its.
        QApplication::restoreOverrideCursor();
        JpegSaveOutcome one =
            CDlgMpegToJpeg::Convert(channel, span, folder, settings, host_.DialogParent());
        // Sets the wait cursor again after each camera, pairing with the restore before Convert.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        all.files.insert(all.files.end(), one.files.begin(), one.files.end());
        // failed and cancelled are overwritten per camera. The loop stops at the first camera that
        // does not succeed, so they describe that camera; files from earlier cameras stay listed.
        all.failed = one.failed;
        all.cancelled = one.cancelled;
        if (!one.Succeeded())
            break; // a cancelled or failed camera stops the remaining ones
    }
    return all;
}

// The folder of the memo and preview pictures, with its checks; nothing when cancelled.
std::optional<std::filesystem::path> CJpegExport::ChoosePictureFolder() {
    // Both the start folder and the browser come from the host; the browser is forwarded through
    // the callback.
    CDlgSaveMemo folderDialog(
        true, host_.Config().SaveJpgFolder(), &host_.Messages(),
        [this](const QString& title, const QString& start) {
            return host_.ChooseFolder(title, start);
        },
        host_.Mounts(), host_.DialogParent());
    if (folderDialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::filesystem::path(folderDialog.Folder());
}

void CJpegExport::ShowResult(const JpegSaveOutcome& outcome, const std::filesystem::path& folder) {
    const QString caption = LangText("GUI", "SaveJpeg", "Save images as Jpeg");
    // A success that wrote no files is still reported as an error, and the stored folder is then
    // left unchanged.
    if (outcome.Succeeded() && !outcome.files.empty()) {
        host_.Config().SetSaveJpgFolder(folder.string());
        host_.Messages().ShowMessage(host_.DialogParent(), caption,
                                     LangText("Message", "SaveJpegOK", "Save Jpeg OK"));
    } else {
        host_.Messages().ShowMessage(host_.DialogParent(), caption,
                                     LangText("Message", "SaveJpegError", "Save Jpeg Error"));
    }
}

void CJpegExport::SaveLogPreview() {
    const std::optional<PreviewPicture> picture = host_.ShownPreviewPicture();
    if (!picture) {
        host_.Messages().ShowMessage(host_.DialogParent(),
                                     LangText("GUI", "SaveJpeg", "Save images as Jpeg"),
                                     LangText("Message", "NoPreviewImg", "No Preview image"));
        return;
    }
    const std::optional<std::filesystem::path> folder = ChoosePictureFolder();
    if (!folder)
        return;
    CJpegPictureWriter writer(host_.StillSettings());
    JpegSaveOutcome outcome;
    std::filesystem::path written;
    // written is used only on JpegSave::Written; any other result marks the outcome failed.
    const JpegSave saved =
        writer.Save(picture->files, picture->channel, picture->at, *folder, &written);
    if (saved == JpegSave::Written)
        outcome.files.push_back(written);
    else
        outcome.failed = true;
    ShowResult(outcome, *folder);
}

void CJpegExport::SaveMemos() {
    const QString caption = LangText("GUI", "SaveJpeg", "Save images as Jpeg");
    const std::vector<std::string> memos = host_.TickedMemos();
    if (memos.empty()) {
        host_.Messages().ShowMessage(host_.DialogParent(), caption,
                                     LangText("Message", "NoSelectedMemo", "No Memo is selected"));
        return;
    }
    SaveJpegSetup setup;
    setup.mode = SaveJpegMode::Memo;
    setup.folder = host_.Config().SaveJpgFolder();
    setup.messages = &host_.Messages();
    CDlgSaveJpeg cameras(std::move(setup), host_.DialogParent());
    if (cameras.exec() != QDialog::Accepted)
        return;
    // The camera mask is read before the folder dialog; cancelling either dialog saves nothing and
    // shows no message.
    const unsigned mask = cameras.Choice().cameraMask;
    const std::optional<std::filesystem::path> chosen = ChoosePictureFolder();
    if (!chosen)
        return;
    const std::filesystem::path& folder = *chosen;

    // The wait cursor wraps only the writing, and is restored before ShowResult so the message box
    // does not show it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CJpegPictureWriter writer(host_.StillSettings());
    JpegSaveOutcome all;
    for (const std::string& memo : memos) {
        const JpegSaveOutcome one = SaveMemoPictures(memo, mask, folder, writer);
        all.files.insert(all.files.end(), one.files.begin(), one.files.end());
        // The first failing memo stops the rest. Files from earlier memos stay listed, but the
        // failed flag makes ShowResult report an error.
        if (one.failed) {
            all.failed = true;
            break;
        }
    }
    QApplication::restoreOverrideCursor();
    ShowResult(all, folder);
}

} // namespace trevix
