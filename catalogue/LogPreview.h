// The log list's preview: the key-picture indexes of the four channels' folders, loaded by four
// loaders that share one progress owner. Kept while the log list is loaded; the log views pick
// their preview pictures and the samples' phases from it.
#pragma once

#include "recorder/LogPreviewInfo.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace trevix {

class CLogPreview {
public:
    explicit CLogPreview(std::chrono::milliseconds filePause = kPreviewFilePause)
        : filePause_(filePause) {}

    // The rest after each file (shorter in tests); applies to the next Start.
    void SetFilePause(std::chrono::milliseconds pause) { filePause_ = pause; }

    // Discards what was loaded and starts the four loaders for the span; the last of them to
    // finish tells owner, which must outlive the loads (Discard or destruction waits for them).
    void Start(ILoadProgress& owner, const std::string& root, std::int64_t fromMs,
               std::int64_t toMs);
    // Ends running loads and forgets the indexes.
    void Discard();
    // The loaded index of a channel (0..3); null when none is loaded.
    const CLogPreviewInfo* Channel(int channel) const;

private:
    std::chrono::milliseconds filePause_;
    std::array<std::unique_ptr<CLogPreviewInfo>, kPreviewLoaderCount> loaders_;
};

} // namespace trevix
