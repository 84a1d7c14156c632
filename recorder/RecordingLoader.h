// Loads a recording on a thread of its own: the key channel's file (an event) or its group of
// files (a normal recording), the other channels' files of the same time, and the sound track.
// The thread ends with one PostLoadFinished on the loader it was given.
#pragma once

#include "recorder/RecordingContent.h"
#include "recorder/RecordingViews.h"
#include "recorder/SoundFeed.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace trevix {

class CRecordingLoader {
public:
    // forget: called on the loading thread before a load, so the parts that showed the
    // previous recording start anew. keyNotice is attached to the key channel of a normal
    // recording.
    CRecordingLoader(RecordingContent& content, CSoundFeed& sound, IChannelFileNotice& keyNotice,
                     std::function<void()> forget);
    // Waits for a running thread.
    ~CRecordingLoader();
    CRecordingLoader(const CRecordingLoader&) = delete;
    CRecordingLoader& operator=(const CRecordingLoader&) = delete;

    // The GPS plausibility rule the channels load with.
    void SetMapType(int mapType) { m_mapType = mapType; }

    // A previous thread is waited for first. On failure the loader's state is 3 before the
    // notice. The loader must stay alive until then. False when path is empty.
    bool StartEvent(const std::string& path, ILoadProgress* loader);
    // groupFiles gives, on the loading thread (it may read the files), the files of the normal
    // group from path on, path first, as the file list groups them; the channel takes them in
    // order until one cannot be read.
    using GroupFilesSource = std::function<std::vector<std::string>()>;
    bool StartNormal(const std::string& path, GroupFilesSource groupFiles, ILoadProgress* loader);
    // Must not be called from the loading thread.
    void Wait();
    bool IsLoading() const { return m_loading.load(); }

private:
    void LoadEvent(const std::string& path, ILoadProgress* loader);
    void LoadMarkerWindow(const std::string& path, const std::string& root, ILoadProgress* loader);
    void LoadNormal(const std::string& path, const std::vector<std::string>& groupFiles,
                    ILoadProgress* loader);
    void Reset(const std::string& path, int mode);
    void TakeKeySpan();
    void ComputeVideoKind();
    void Finish(ILoadProgress* loader, bool ok);

    RecordingContent& m_content;
    CSoundFeed& m_sound;
    IChannelFileNotice& m_keyNotice;
    std::function<void()> m_forget;
    int m_mapType = 4;

    std::thread m_thread;
    std::atomic<bool> m_loading{false};
};

} // namespace trevix
