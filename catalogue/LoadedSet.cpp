/*
 * Implements the loaded set: recordings live in a CLoadedRecordings container, log files in a
 * vector sized by ResizeLogFiles, and the log preview in a CLogPreview. Each load start fills or
 * resets its slot, replaces the progress adapter or log owner that the worker reports to, and
 * returns whether a worker was started; the loading sequence then waits on the handshake. The
 * current recording is whatever index the catalogue manager holds. Teardown removes the
 * recordings, then the log files, then the preview.
 */
#include "catalogue/LoadedSet.h"

#include "catalogue/SearchListRows.h"

#include "catalogue/MgrDBSearch.h"

#include <algorithm>

namespace trevix {

int CLoadedSet::RecordingCount() const {
    return recordings_.Count();
}

int CLoadedSet::CurrentIndex() const {
    const CMgrDBSearch* search = parts_.Search();
    // Without a manager the index is -1.
    return search != nullptr ? search->CurrentRecording() : -1;
}

std::span<const CInfoVdxFile> CLoadedSet::CurrentKeyChannelFiles() const {
    const CDriveRecInfo* recording = Current();
    // The key channel must index Channels(); a negative key channel, or key channel 2 with only
    // two channels, gives an empty span.
    if (recording == nullptr || recording->KeyChannel() < 0 ||
        recording->KeyChannel() >= static_cast<int>(recording->Channels().size()))
        return {};
    return recording->Channel(recording->KeyChannel()).m_arrFiles;
}

void CLoadedSet::TakeOptions() {
    // Every slot that holds a recording gets options built fresh from the current configuration;
    // empty slots are skipped.
    for (int index = 0; index < recordings_.Count(); ++index)
        if (CDriveRecInfo* recording = recordings_.At(index))
            recording->SetOptions(RecordingOptions::FromConfig(parts_.Config()));
}

void CLoadedSet::UnloadAll() {
    // No recording is current before the recordings go, so nothing points at them.
    CMgrDBSearch* search = parts_.Search();
    if (search != nullptr)
        search->SelectRecording(-1);
    DestroyAll();
}

void CLoadedSet::DestroyAll() {
    DestroyRecordings();
    DestroyLogFiles();
    preview_.Discard();
}

void CLoadedSet::SelectRecording(int index) {
    if (CMgrDBSearch* search = parts_.Search())
        search->SelectRecording(index);
}

void CLoadedSet::DestroyRecordings() {
    recordings_.DestroyAll();
}

void CLoadedSet::DestroyLogFiles() {
    logFiles_.clear();
}

void CLoadedSet::ResizeRecordings(int count) {
    recordings_.Resize(count);
}

bool CLoadedSet::StartRecordingLoad(int index, int mode, const std::string& path,
                                    CLoadHandshake& handshake) {
    // An index outside the resized slots starts nothing, and the sequence then treats the file as
    // failed.
    if (index < 0 || index >= recordings_.Count())
        return false;
    // A fresh recording replaces whatever the slot held, with options taken from the configuration
    // at the moment of this load.
    auto recording = std::make_unique<CDriveRecInfo>(RecordingOptions::FromConfig(parts_.Config()));
    recording->SetRecordingIndex(index);
    CDriveRecInfo& loading = *recording;
    recordings_.Set(index, std::move(recording));
    // Replacing the adapter destroys the previous one, which the previous load's worker had
    // reported to before its dialog returned.
    progress_ = std::make_unique<CHandshakeLoadProgress>(handshake);
    if (mode == kLoadModeNormal)
        return loading.StartLoadNormal(
            path,
            CRecordingLoader::GroupFilesSource(
                [path, list = normalPaths_ ? normalPaths_() : std::vector<std::string>{}] {
                    return NormalGroupFrom(path, list);
                }),
            progress_.get());
    // Any mode other than normal loads as an event.
    return loading.StartLoadEvent(path, progress_.get());
}

void CLoadedSet::DiscardRecording(int index) {
    recordings_.Set(index, nullptr);
}

LoadedSummary CLoadedSet::Summary(int index) const {
    const CDriveRecInfo* recording = Recording(index);
    if (recording == nullptr)
        return {};
    return {recording->BeginMs(), recording->EndMs()};
}

std::vector<DamagedFile> CLoadedSet::DamagedFiles(int index) const {
    const CDriveRecInfo* recording = Recording(index);
    if (recording == nullptr)
        return {};
    return recording->DamagedFiles();
}

void CLoadedSet::ResizeLogFiles(int count) {
    logFiles_.clear();
    // Clearing first makes every slot a fresh CInfoLogFile; a negative count gives an empty
    // vector.
    logFiles_.resize(static_cast<std::size_t>(std::max(0, count)));
}

bool CLoadedSet::StartLogLoad(int index, const std::string& path, CLoadHandshake& handshake) {
    if (index < 0 || index >= LogFileCount())
        return false;
    logOwner_ = std::make_unique<CHandshakeLogOwner>(handshake);
    logFiles_[static_cast<std::size_t>(index)].StartLoad(path, logOwner_.get());
    return true;
}

void CLoadedSet::DiscardLogFile(int index) {
    // Out-of-range indexes are ignored; a discarded slot stays in the vector as an empty log.
    if (index >= 0 && index < LogFileCount())
        logFiles_[static_cast<std::size_t>(index)] = CInfoLogFile();
}

bool CLoadedSet::StartPreviewLoad(std::int64_t fromMs, std::int64_t toMs,
                                  CLoadHandshake& handshake) {
    const CMgrDBSearch* search = parts_.Search();
    // No manager, or a manager without a root path, starts no preview.
    if (search == nullptr || search->RootPath().empty())
        return false;
    preview_.Discard(); // its loads report to the progress adapter replaced here
    previewProgress_ = std::make_unique<CHandshakeLoadProgress>(handshake);
    preview_.Start(*previewProgress_, search->RootPath(), fromMs, toMs);
    return true;
}

bool CLoadedSet::IsTimeCoveredByLog(std::int64_t time) const {
    return std::any_of(logFiles_.begin(), logFiles_.end(), [&](const CInfoLogFile& log) {
        if (log.m_nSampleCount <= 0)
            return false;
        // First and last samples may be in either order; min and max make the check work both
        // ways, so samples running from 9000 back to 3000 still cover 5000.
        const std::int64_t first = log.GetSample(0)->llTime;
        const std::int64_t last = log.GetSample(log.m_nSampleCount - 1)->llTime;
        return time >= std::min(first, last) && time <= std::max(first, last);
    });
}

// Every sample the loader keeps has a valid recorder time, whether or not its GPS fix is.
std::optional<std::pair<std::int64_t, std::int64_t>>
CLoadedSet::LogValidSpan(const std::string& path) {
    // The file is loaded into a local object only to read its span; the set does not keep it.
    CInfoLogFile log;
    if (log.Load(path) == 0 || log.m_nSampleCount <= 0)
        return std::nullopt;
    const LogSample* first = log.GetSample(0);
    const LogSample* last = log.GetSample(log.m_nSampleCount - 1);
    if (first == nullptr || last == nullptr)
        return std::nullopt;
    // The pair is first and last in file order, not sorted; the sequence's order check compares
    // them as they are.
    return std::pair{first->llTime, last->llTime};
}

} // namespace trevix
