// The Save Jpeg command past its refusals: the JPEG dialog for the current recording (the shown
// pictures, or a span of each chosen camera through the progress dialog), or for the ticked
// memos the JPEG dialog, the memo folder dialog and the save with its message.
#pragma once

#include "export/JpegSnapshots.h"

namespace trevix {

class CDriveRecInfo;
class IJpegExportHost;

class CJpegExport {
public:
    explicit CJpegExport(IJpegExportHost& host) : host_(host) {}

    // The pictures of the current recording (Event and Normal lists).
    void SaveRecording();
    // The pictures of the ticked memos (Memo list).
    void SaveMemos();
    // The preview picture the log layout shows (Log list).
    void SaveLogPreview();

private:
    std::optional<std::filesystem::path> ChoosePictureFolder();
    // "Save Jpeg OK" (and the folder kept) when files were written whole, else "Save Jpeg Error".
    void ShowResult(const JpegSaveOutcome& outcome, const std::filesystem::path& folder);
    JpegSaveOutcome Save(const CDriveRecInfo& recording, const SaveJpegChoice& choice);

    IJpegExportHost& host_;
};

// The recording's pictures a second: its key channel's current file's rate (the first file
// with pictures when none is current).
double RecordingPictureRate(const CDriveRecInfo& recording);

} // namespace trevix
