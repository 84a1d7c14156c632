// Decodes the current picture of each channel and hands it to its pane, or empties a pane whose
// channel has nothing near the shown time. What each pane holds is remembered, so an unchanged
// picture is not decoded again. Runs on the thread that steps the recording.
#pragma once

#include "recorder/FrameDecoder.h"
#include "recorder/PaneFrame.h"
#include "recorder/PlayStatusLink.h"
#include "recorder/RecordingContent.h"
#include "recorder/RecordingOptions.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace trevix {

inline constexpr int kStillImageQuality = 90;

// What the last decode pass did for a channel (for the tool and the tests).
struct ChannelShow {
    bool handedPicture = false; // a decoded picture went to the pane
    bool cleared = false;       // the pane was emptied
    std::int64_t pictureMs = 0; // time of the picture handed to the pane
};

class CPaneHandOff {
public:
    explicit CPaneHandOff(const CPlayStatusLink& status, RecordingOptions options = {});

    void SetOptions(RecordingOptions options);
    const RecordingOptions& Options() const { return m_options; }
    void SetPanes(IPaneView* panes) { m_panes = panes; }
    // The recording's index in the loaded list (carried in every PaneFrame).
    void SetRecordingIndex(int index) { m_recordingIndex = index; }

    // Decode and hand to the panes the current picture of every channel that changed.
    void DecodeCurrentFrames(const RecordingContent& content);
    // Every pane gets its picture anew on the next pass.
    void ForgetPanes() { m_paneState = {}; }
    // A new load: decoders, panes and the last pass forgotten.
    void Reset();
    void RepaintAll();

    int SaveStillImages(const RecordingContent& content, unsigned cameraMask,
                        const std::filesystem::path& folder, int quality);

    const ChannelShow& LastShow(int channel) const;
    // Set after every decode pass; cleared at its start.
    bool WaitPicturesReady(std::chrono::milliseconds timeout) const;
    bool PicturesReady() const;

private:
    void SetReady(bool ready);
    bool DecodeChannel(const CDriveRecChannel& channel);
    void HandToPane(const CDriveRecChannel& channel, const DecodedFrame& picture);
    void ClearPane(int channel);
    CFrameDecoder& DecoderOf(int channel);
    PictureOptions OptionsFor(int channel) const;

    const CPlayStatusLink& m_status;
    RecordingOptions m_options;
    IPaneView* m_panes = nullptr;
    int m_recordingIndex = 0;

    std::array<std::unique_ptr<CFrameDecoder>, 4> m_decoders;
    std::array<ChannelShow, 4> m_lastShow{};
    enum class PaneContent { Unknown, Empty, Picture };
    struct PaneState {
        PaneContent content = PaneContent::Unknown;
        std::int64_t pictureMs = 0;
    };
    std::array<PaneState, 4> m_paneState{};

    mutable std::mutex m_readyMutex;
    mutable std::condition_variable m_readyChanged;
    bool m_picturesReady = true;
};

} // namespace trevix
