/*
 * Routes the export command ids to four actions: JPEG, AVI, KML and print. JPEG and AVI share
 * RefuseEmptyExport, which stops playback and reads the surroundings' facts. Print makes its own
 * narrower checks, and KML checks only that a log is loaded. Past the checks, each action calls an
 * optional helper built by its Set*Host method, or opens the log export dialog. A missing helper
 * or log host gives the not-available message. The hosts must be set before Run; setting a null
 * host clears the helper.
 */
#include "export/ui/ExportCommands.h"

#include "app/CommandIds.h"
#include "catalogue/SearchViews.h"
#include "export/ui/DlgExportMvLog.h"
#include "export/ui/LogExportHost.h"

namespace trevix {

using namespace cmd;

// Must list the same ids as Run's switch: an id claimed here but missing there would be accepted
// and then silently do nothing.
bool CExportCommands::Handles(int id) const {
    switch (id) {
    case kSaveImage:
    case kMenuSaveJpeg:
    case kSaveAvi:
    case kMenuSaveAvi:
    case kGoogleEarth:
    case kMenuConvertKml:
    case kPrintImage:
    case kMenuPrint:
        return true;
    default:
        return false;
    }
}

// Each action has two ids that run the same method.
void CExportCommands::Run(int id) {
    switch (id) {
    case kSaveImage:
    case kMenuSaveJpeg:
        SaveJpeg();
        break;
    case kSaveAvi:
    case kMenuSaveAvi:
        SaveAvi();
        break;
    case kGoogleEarth:
    case kMenuConvertKml:
        ConvertKml();
        break;
    case kPrintImage:
    case kMenuPrint:
        PrintImages();
        break;
    default:
        break;
    }
}

// The checks run in this order: a log list without a preview, then the memo list, then no
// recordings. Example: a memo list with 2 ticked memos returns false without looking at
// recordingCount. Playback stops first, even when the call then refuses.
bool CExportCommands::RefuseEmptyExport(const QString& caption) {
    surroundings_.StopPlayback();
    const CommandFacts facts = surroundings_.Facts();
    const bool logList = facts.loadedKind == kLoadedLog;
    if (logList && !facts.hasPreviewPicture) {
        surroundings_.ShowMessage(caption, "NoPreviewImg", "No Preview image");
        return true;
    }
    if (facts.loadedKind == kLoadedMemo) {
        if (facts.tickedMemoCount > 0)
            return false;
        surroundings_.ShowMessage(caption, "NoSelectedMemo", "No Memo is selected");
        return true;
    }
    // Log lists are excluded here because they are judged only by their preview picture above.
    if (!logList && facts.recordingCount == 0) {
        surroundings_.ShowMessage(caption, "NoEventLoaded", "No Event is loaded");
        return true;
    }
    return false;
}

// The reset comes before the emplace, so a second call replaces the helper and a null host leaves
// none; the helper keeps a reference to *host.
void CExportCommands::SetJpegHost(IJpegExportHost* host) {
    jpeg_.reset();
    if (host != nullptr)
        jpeg_.emplace(*host);
}

void CExportCommands::SaveJpeg() {
    const QString caption = LangText("GUI", "SaveJpeg", "Save images as Jpeg");
    if (RefuseEmptyExport(caption))
        return;
    // kLoadedNone passes the refusals when recordingCount is non-zero; it then gets the
    // not-available message, as a missing host does.
    const int kind = surroundings_.Facts().loadedKind;
    if (!jpeg_ || kind == kLoadedNone)
        surroundings_.ShowNotAvailable(caption);
    else if (kind == kLoadedLog)
        jpeg_->SaveLogPreview();
    else if (kind == kLoadedMemo)
        jpeg_->SaveMemos();
    else
        jpeg_->SaveRecording();
}

void CExportCommands::SetAviHost(IAviExportHost* host) {
    avi_.reset();
    if (host != nullptr)
        avi_.emplace(*host);
}

void CExportCommands::SaveAvi() {
    const QString caption = LangText("GUI", "SaveAVI", "Save as AVI");
    if (RefuseEmptyExport(caption))
        return;
    // Any kind other than log or memo counts as a recording; SaveRecording gets true only for
    // kLoadedNormal, so event lists pass false.
    const int kind = surroundings_.Facts().loadedKind;
    if (!avi_ || kind == kLoadedNone)
        surroundings_.ShowNotAvailable(caption);
    else if (kind == kLoadedLog)
        avi_->SaveLogPreview();
    else if (kind == kLoadedMemo)
        avi_->ConvertMemos();
    else
        avi_->SaveRecording(kind == kLoadedNormal);
}

// Print does not use RefuseEmptyExport: a memo list with nothing ticked, or a log list without a
// preview, is not refused here. Vendor 1 cannot print a log list.
void CExportCommands::PrintImages() {
    surroundings_.StopPlayback();
    const QString caption = LangText("GUI", "PrintImage", "Print Images");
    const CommandFacts facts = surroundings_.Facts();
    const bool logList = facts.loadedKind == kLoadedLog;
    if (facts.loadedKind != kLoadedMemo && !logList && facts.recordingCount == 0) {
        surroundings_.ShowMessage(caption, "NoEventLoaded", "No Event is loaded");
        return;
    }
    if (facts.vendor == 1 && logList) {
        surroundings_.ShowMessage(caption, "CannotPrintMode", "Can not print in current mode.");
        return;
    }
    if (!print_)
        surroundings_.ShowNotAvailable(caption);
    else
        print_->Run();
}

void CExportCommands::SetPrintHost(IPrintHost* host) {
    print_.reset();
    if (host != nullptr)
        print_.emplace(*host);
}

// Needs only a loaded log; unlike the other actions, playback stops only after both checks pass.
void CExportCommands::ConvertKml() {
    const QString caption = LangText(kToolTipSection, "GoogleEarth", "Convert to KML");
    if (surroundings_.Facts().logFileCount == 0) {
        surroundings_.ShowMessage(caption, "NoLoadedLog", "No Log is loaded.");
        return;
    }
    if (logExportHost_ == nullptr) {
        surroundings_.ShowNotAvailable(caption);
        return;
    }
    // The export reads the log list and the graph: log playback must not move them meanwhile.
    surroundings_.StopPlayback();
    CDlgExportMvLog dialog(*logExportHost_, logExportHost_->DialogParent());
    dialog.exec();
}

} // namespace trevix
