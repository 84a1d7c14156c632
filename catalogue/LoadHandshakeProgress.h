// A loader's progress and cancel over a loading dialog's handshake: one for a recording's
// loaders, one for a log file's loading thread.
#pragma once

#include "catalogue/LoadingSequence.h"
#include "recorder/InfoLogFile.h"
#include "recorder/RecordingViews.h"

#include <atomic>

namespace trevix {

// Passes a recording loader's state and progress straight to the handshake; the range's low bound
// is dropped.
class CHandshakeLoadProgress final : public ILoadProgress {
public:
    explicit CHandshakeLoadProgress(CLoadHandshake& handshake) : handshake_(handshake) {}
    int LoadState() const override { return handshake_.State(); }
    void SetLoadState(int state) override { handshake_.SetState(state); }
    void SetProgressRange(int, int high) override { handshake_.SetProgressRange(high); }
    void SetProgressPos(int position) override { handshake_.SetProgressPos(position); }
    // The atomic counter lets loaders on several threads each get a distinct count that includes
    // their own call: the first caller gets 1.
    int AddFinishedLoader() override { return finished_.fetch_add(1) + 1; }
    void PostLoadFinished() override { handshake_.NotifyFinished(); }

private:
    // Held by reference, so the handshake must outlive this object.
    CLoadHandshake& handshake_;
    std::atomic<int> finished_{0};
};

// The same pass-through for a log file's loading thread.
class CHandshakeLogOwner final : public ILogLoadOwner {
public:
    explicit CHandshakeLogOwner(CLoadHandshake& handshake) : handshake_(handshake) {}
    int LoadState() const override { return handshake_.State(); }
    void SetLoadState(int state) override { handshake_.SetState(state); }
    void SetProgressRange(int count) override { handshake_.SetProgressRange(count); }
    void SetProgressPos(int position) override { handshake_.SetProgressPos(position); }
    // Nothing is shown for a handshake owner.
    void ShowOwner() override {}
    void OnLoadFinished() override { handshake_.NotifyFinished(); }

private:
    CLoadHandshake& handshake_;
};

} // namespace trevix
