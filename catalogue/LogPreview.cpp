/*
 * Runs one preview loader per channel over a time span, all reporting to one owner, and hands out
 * a channel's index only once its loader has finished.
 */
#include "catalogue/LogPreview.h"

#include "recorder/RecorderTime.h"

namespace trevix {

void CLogPreview::Start(ILoadProgress& owner, const std::string& root, std::int64_t fromMs,
                        std::int64_t toMs) {
    // Old loaders are ended before new ones replace them.
    Discard();
    const SYSTEMTIME from = FromRecorderMs(fromMs);
    const SYSTEMTIME to = FromRecorderMs(toMs);
    for (int channel = 0; channel < kPreviewLoaderCount; ++channel) {
        auto& loader = loaders_[static_cast<std::size_t>(channel)];
        loader = std::make_unique<CLogPreviewInfo>(channel, filePause_);
        loader->StartLoad(&owner, root, kLogPreviewKinds, from, to);
    }
}

void CLogPreview::Discard() {
    for (auto& loader : loaders_)
        loader.reset(); // stops after its current file and waits
}

const CLogPreviewInfo* CLogPreview::Channel(int channel) const {
    if (channel < 0 || channel >= kPreviewLoaderCount)
        return nullptr;
    const auto& loader = loaders_[static_cast<std::size_t>(channel)];
    // A loader still running gives null, as does an empty slot.
    return loader && !loader->IsLoading() ? loader.get() : nullptr;
}

} // namespace trevix
