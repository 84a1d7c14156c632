// The loaded set: drives the loads of the file-list window's ticked rows into the loaded
// recordings and the catalogue manager's log files, and answers what is loaded and current.
// The recordings live in a CLoadedRecordings and the log files in the catalogue manager; both
// are reached through ILoadedSetParts, whose parts may be missing while the viewer is made.
#pragma once

#include "catalogue/LoadHandshakeProgress.h"
#include "catalogue/LoadingSequence.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace trevix {

class CDriveRecInfo;
class CInfoVdxFile;
class CLoadedRecordings;
class CMgrDBSearch;
class ILoadedRecordings;
class ViewerConfig;

// Where the loaded set finds the recordings, the log files and the decoder settings; the
// pointers are null until their owners exist.
class ILoadedSetParts {
public:
    virtual ~ILoadedSetParts() = default;
    virtual ViewerConfig& Config() = 0;
    virtual CMgrDBSearch* Search() = 0;
    // The recordings as the catalogue manager sees them.
    virtual ILoadedRecordings* Recordings() = 0;
    // The list the loads fill; null: nothing is loaded.
    virtual CLoadedRecordings* LoadedRecordings() { return nullptr; }
};

class CLoadedSet final : public ILoadTarget {
public:
    explicit CLoadedSet(ILoadedSetParts& parts) : parts_(parts) {}

    // The normal paths of the list, for a normal recording's group.
    void SetNormalPaths(std::function<std::vector<std::string>()> paths) {
        normalPaths_ = std::move(paths);
    }

    int RecordingCount() const;
    int LogFileCount() const;
    CDriveRecInfo* Recording(int index) const;
    // The current recording; null when none is.
    CDriveRecInfo* Current() const;
    // The files of the current recording's key channel; empty when there is none.
    std::span<const CInfoVdxFile> CurrentKeyChannelFiles() const;
    // Every loaded recording decodes with the configuration's settings from now on.
    void TakeOptions();
    // Makes no recording current, then destroys the recordings and the log files.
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
    void ResizeLogFiles(int count) override;
    bool StartLogLoad(int index, const std::string& path, CLoadHandshake& handshake) override;
    void DiscardLogFile(int index) override;
    std::optional<std::pair<std::int64_t, std::int64_t>>
    LogValidSpan(const std::string& path) override;
    // The panes that show the preview pictures are not there yet: no preview.
    bool StartPreviewLoad(std::int64_t, std::int64_t, CLoadHandshake&) override { return false; }
    void DiscardPreviews() override {}

private:
    ILoadedSetParts& parts_;
    std::function<std::vector<std::string>()> normalPaths_;
    // Each load keeps its progress adapter until the next load replaces it; the loading dialog
    // returns only when the worker has finished with it.
    std::unique_ptr<CHandshakeLoadProgress> progress_;
    std::unique_ptr<CHandshakeLogOwner> logOwner_;
};

} // namespace trevix
