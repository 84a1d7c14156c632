// The loaded set: owns the loaded recordings and log files, drives the loads of the file-list
// window's ticked rows into them, and answers what is loaded and current. The catalogue manager
// (which keeps the current index) and the decoder settings are reached through ILoadedSetParts,
// whose parts may be missing while the viewer is made.
#pragma once

#include "catalogue/LoadHandshakeProgress.h"
#include "catalogue/LoadedRecordings.h"
#include "catalogue/LoadingSequence.h"
#include "catalogue/LogPreview.h"
#include "recorder/InfoLogFile.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace trevix {

class CDriveRecInfo;
class CInfoVdxFile;
class CMgrDBSearch;
class ViewerConfig;

// Where the loaded set finds the current index and the decoder settings; the catalogue manager
// is null until it exists.
class ILoadedSetParts {
public:
    virtual ~ILoadedSetParts() = default;
    virtual ViewerConfig& Config() = 0;
    virtual CMgrDBSearch* Search() = 0;
};

// The catalogue manager sees the set as its ILoadedRecordings: clearing the catalogue destroys
// the log files with the recordings.
class CLoadedSet final : public ILoadTarget, public ILoadedRecordings {
public:
    // showSelected: the windows' part of making a recording current (CLoadedRecordings).
    explicit CLoadedSet(ILoadedSetParts& parts,
                        std::function<void(int index, int loadedKind)> showSelected = {})
        : parts_(parts), recordings_(std::move(showSelected)) {}

    // The loaded recordings; the catalogue manager and the play control reach them here.
    CLoadedRecordings& Recordings() { return recordings_; }
    const CLoadedRecordings& Recordings() const { return recordings_; }

    // The normal paths of the list, for a normal recording's group.
    void SetNormalPaths(std::function<std::vector<std::string>()> paths) {
        normalPaths_ = std::move(paths);
    }

    int RecordingCount() const;
    int LogFileCount() const { return static_cast<int>(logFiles_.size()); }
    std::span<const CInfoLogFile> LogFiles() const { return logFiles_; }
    // True when a loaded log file has samples and time lies within the range of its samples.
    bool IsTimeCoveredByLog(std::int64_t time) const;
    CDriveRecInfo* Recording(int index) { return recordings_.At(index); }
    const CDriveRecInfo* Recording(int index) const { return recordings_.At(index); }
    // The current recording; null when none is.
    CDriveRecInfo* Current() { return recordings_.At(CurrentIndex()); }
    const CDriveRecInfo* Current() const { return recordings_.At(CurrentIndex()); }
    // The files of the current recording's key channel; empty when there is none.
    std::span<const CInfoVdxFile> CurrentKeyChannelFiles() const;
    // Every loaded recording decodes with the configuration's settings from now on.
    void TakeOptions();
    // Makes no recording current, then destroys the recordings, the log files and the preview.
    void UnloadAll();

    // ILoadTarget
    void SelectRecording(int index) override;
    void DestroyRecordings() override;
    void DestroyLogFiles() override;
    void ResizeRecordings(int count) override;
    bool StartRecordingLoad(int index, int mode, const std::string& path,
                            CLoadHandshake& handshake) override;
    void DiscardRecording(int index) override;
    LoadedSummary Summary(int index) const override;
    std::vector<DamagedFile> DamagedFiles(int index) const override;
    void ResizeLogFiles(int count) override;
    bool StartLogLoad(int index, const std::string& path, CLoadHandshake& handshake) override;
    void DiscardLogFile(int index) override;
    std::optional<std::pair<std::int64_t, std::int64_t>>
    LogValidSpan(const std::string& path) override;
    // Loads the key-picture indexes of the card's four channels for the log list's span.
    bool StartPreviewLoad(std::int64_t fromMs, std::int64_t toMs,
                          CLoadHandshake& handshake) override;
    void DiscardPreviews() override { preview_.Discard(); }
    // The log list's preview; its channels are null while not loaded.
    const CLogPreview& Preview() const { return preview_; }
    CLogPreview& Preview() { return preview_; }

    // ILoadedRecordings
    int Count() const override { return recordings_.Count(); }
    void CloseChannelFiles(int index) override { recordings_.CloseChannelFiles(index); }
    void ShowSelected(int index, int loadedKind) override {
        recordings_.ShowSelected(index, loadedKind);
    }
    void DestroyAll() override;

private:
    // The catalogue manager's current recording; -1 without a manager.
    int CurrentIndex() const;

    ILoadedSetParts& parts_;
    std::function<std::vector<std::string>()> normalPaths_;
    // Each load keeps its progress adapter until the next load replaces it; the loading dialog
    // returns only when the worker has finished with it.
    std::unique_ptr<CHandshakeLoadProgress> progress_;
    std::unique_ptr<CHandshakeLogOwner> logOwner_;
    // After the owner their loads report to, so that they end before it goes.
    std::vector<CInfoLogFile> logFiles_;
    std::unique_ptr<CHandshakeLoadProgress> previewProgress_;
    CLogPreview preview_;
    // Declared last: the recordings go first, their loaders waited for while the progress
    // adapter they report to is still there.
    CLoadedRecordings recordings_;
};

} // namespace trevix
