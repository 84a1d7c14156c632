/*
 * Holds the loaded recordings as owned slots, some of which may be empty. Every held recording
 * gets the same views: SetViews pushes them to those already held, and Add and Set hand them to
 * each newcomer. At returns null for an index outside the slots, and CloseChannelFiles and
 * ShowSelected go through it.
 */
#include "catalogue/LoadedRecordings.h"

#include <algorithm>

namespace trevix {

void CLoadedRecordings::SetViews(const RecordingViews& views) {
    views_ = views;
    for (const auto& recording : recordings_)
        if (recording)
            recording->SetViews(views_);
}

int CLoadedRecordings::Add(std::unique_ptr<CDriveRecInfo> recording) {
    if (recording)
        recording->SetViews(views_);
    recordings_.push_back(std::move(recording));
    // The new slot's index is returned even when recording is null.
    return Count() - 1;
}

CDriveRecInfo* CLoadedRecordings::At(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    return recordings_[static_cast<std::size_t>(index)].get();
}

const CDriveRecInfo* CLoadedRecordings::At(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return recordings_[static_cast<std::size_t>(index)].get();
}

// Every held recording is destroyed before count empty slots are made; a negative count leaves
// none.
void CLoadedRecordings::Resize(int count) {
    recordings_.clear();
    recordings_.resize(static_cast<std::size_t>(std::max(0, count)));
}

void CLoadedRecordings::Set(int index, std::unique_ptr<CDriveRecInfo> recording) {
    // A recording passed with an index out of range is destroyed here, since the unique_ptr goes
    // out of scope.
    if (index < 0 || index >= Count())
        return;
    if (recording)
        recording->SetViews(views_);
    recordings_[static_cast<std::size_t>(index)] = std::move(recording);
}

void CLoadedRecordings::CloseChannelFiles(int index) {
    if (CDriveRecInfo* recording = At(index))
        recording->CloseChannelFiles();
}

void CLoadedRecordings::ShowSelected(int index, int loadedKind) {
    CDriveRecInfo* recording = At(index);
    // A recording still loading is neither rewound nor shown; the callback is optional.
    if (recording == nullptr || recording->IsLoading())
        return;
    recording->GotoBegin();
    if (showSelected_)
        showSelected_(index, loadedKind);
}

void CLoadedRecordings::DestroyAll() {
    recordings_.clear();
}

} // namespace trevix
