/*
 * Loads a recording into the shared RecordingContent and sound feed on one background thread at a
 * time. StartEvent and StartNormal join any earlier thread, mark the loader busy, and run
 * LoadEvent or LoadNormal on a new thread. Each load starts with Reset and loads the key channel
 * first, then takes its time span. It then fills the other three channels and the sound track for
 * that same span and ends in Finish. Finish sets the video kind, clears the busy flag and posts
 * the finish notice to the progress object. Cancellation is checked between channels and before
 * the sound track.
 */
#include "recorder/RecordingLoader.h"

#include "platform/CardPath.h"
#include "recorder/CardLayout.h"
#include "recorder/Vocabulary.h"

#include <algorithm>
#include <filesystem>

namespace trevix {

namespace {

// root/chN/kind/title.ext -> root.
std::string CardRootOfPath(const std::string& path) {
    // Three parent_path steps drop the file name, the kind folder and the channel folder; e.g.
    // root/ch2/event/T.ext gives root.
    const std::filesystem::path file(path);
    return file.parent_path().parent_path().parent_path().string();
}

// A null loader never counts as cancelled, so a load started without a progress object runs to the
// end.
bool Cancelled(const ILoadProgress* loader) {
    return loader != nullptr && loader->LoadState() == kLoadStateCancel;
}

} // namespace

// Only references are kept, so content, sound and keyNotice must outlive this object and any
// thread it started.
CRecordingLoader::CRecordingLoader(RecordingContent& content, CSoundFeed& sound,
                                   IChannelFileNotice& keyNotice, std::function<void()> forget)
    : m_content(content), m_sound(sound), m_keyNotice(keyNotice), m_forget(std::move(forget)) {}

// Joining here keeps a running load from writing m_content or m_sound after this object is gone.
CRecordingLoader::~CRecordingLoader() {
    Wait();
}

void CRecordingLoader::Wait() {
    // joinable is false before the first start and after a join, so Wait can be called any number
    // of times.
    if (m_thread.joinable())
        m_thread.join();
}

bool CRecordingLoader::StartEvent(const std::string& path, ILoadProgress* loader) {
    if (path.empty())
        return false;
    // The earlier thread must be joined before m_thread is assigned, because assigning to a
    // joinable std::thread terminates the program; this also keeps two loads from writing
    // m_content at once.
    Wait();
    // Set before the thread starts, so IsLoading is already true when this returns true; Finish
    // clears it.
    m_loading.store(true);
    // path is copied into the thread, but loader is only a pointer and must stay valid until the
    // load finishes.
    m_thread = std::thread([this, path, loader] { LoadEvent(path, loader); });
    return true;
}

bool CRecordingLoader::StartNormal(const std::string& path, GroupFilesSource groupFiles,
                                   ILoadProgress* loader) {
    if (path.empty() || !groupFiles)
        return false;
    Wait();
    m_loading.store(true);
    // The source is moved into the thread and called there, so the group listing, which may read
    // files, does not block the caller.
    m_thread = std::thread([this, path, source = std::move(groupFiles), loader] {
        LoadNormal(path, source(), loader);
    });
    return true;
}

// Empties every channel while keeping its number, applies the current map type and detaches any
// file notice, then clears the sound and the span fields. The key channel comes from the path and
// is clamped to 0..3.
void CRecordingLoader::Reset(const std::string& path, int mode) {
    for (CDriveRecChannel& channel : m_content.channels) {
        const int number = channel.m_nChannel;
        channel.Clear();
        channel.m_nChannel = number;
        channel.SetMapType(m_mapType);
        channel.SetFileNotice(nullptr);
    }
    m_sound.Clear();
    // m_forget runs on the loading thread, after the old content is cleared and before any file of
    // the new recording is added.
    if (m_forget)
        m_forget();
    m_content.begin = {};
    m_content.end = {};
    m_content.beginMs = 0;
    m_content.endMs = 0;
    m_content.firstTitle.clear();
    m_content.lastTitle.clear();
    // JPEG is the default until ComputeVideoKind finds an MPEG-4 file after a successful load.
    m_content.videoKind = kVideoKindJpeg;
    m_content.path = path;
    m_content.mode = mode;
    m_content.keyChannel = std::clamp(ChannelFromPath(path), 0, 3);
}

// The key channel's span sets both the time points and their recorder-millisecond forms, which the
// other channels and the sound track are then loaded against.
void CRecordingLoader::TakeKeySpan() {
    const auto span = m_content.Key().GetTimeSpan();
    m_content.begin = span.first;
    m_content.end = span.second;
    m_content.beginMs = ToRecorderMs(m_content.begin);
    m_content.endMs = ToRecorderMs(m_content.end);
}

// A single MPEG-4 file in any channel makes the whole recording MPEG-4; with no MPEG-4 file, or no
// files at all, it stays JPEG.
void CRecordingLoader::ComputeVideoKind() {
    m_content.videoKind = kVideoKindJpeg;
    for (const CDriveRecChannel& channel : m_content.channels)
        for (const CInfoVdxFile& file : channel.m_arrFiles)
            if (file.m_nCodec == kCodecMpeg4)
                m_content.videoKind = kVideoKindMpeg4;
}

// On failure the state is set before the notice, so a receiver can read the outcome from the
// loader when the notice arrives; m_loading is already false by then.
void CRecordingLoader::Finish(ILoadProgress* loader, bool ok) {
    if (ok)
        ComputeVideoKind();
    m_loading.store(false);
    if (loader != nullptr) {
        if (!ok)
            loader->SetLoadState(kLoadStateFailed);
        loader->PostLoadFinished();
    }
}

void CRecordingLoader::LoadMarkerWindow(const std::string& path, const std::string& root,
                                        ILoadProgress* loader) {
    // An event inside a normal recording: the normal pictures around the marker's time.
    const auto seconds = TitleTimeToSeconds(TitleOfPath(path));
    if (!seconds) {
        Finish(loader, false);
        return;
    }
    // E.g. a title time of 100 s gives a window from 100000 - kMarkerWindowBeforeMs to 100000 +
    // kMarkerWindowAfterMs.
    m_content.beginMs = *seconds * 1000 - kMarkerWindowBeforeMs;
    m_content.endMs = *seconds * 1000 + kMarkerWindowAfterMs;
    m_content.begin = FromRecorderMs(m_content.beginMs);
    m_content.end = FromRecorderMs(m_content.endMs);
    for (int channel = 0; channel < 4 && !Cancelled(loader); ++channel)
        m_content.Channel(channel).LoadFilesInRange(
            ChannelKindFolder(root, channel + 1, kNormalFolder), m_content.begin, m_content.end);
    if (!Cancelled(loader))
        m_sound.Load([&](CDriveRecAudio& track) {
            track.LoadFilesInRange(CardPathOnDisk(root, "audio/normal"), m_content.begin,
                                   m_content.end);
        });
    // Success needs at least one key-channel file, but a cancelled load is reported as finished
    // rather than failed.
    Finish(loader, !m_content.Key().m_arrFiles.empty() || Cancelled(loader));
}

void CRecordingLoader::LoadEvent(const std::string& path, ILoadProgress* loader) {
    Reset(path, kRecordingModeEvent);
    const std::string root = CardRootOfPath(path);
    // A path with the marker extension is loaded as a window of normal pictures around the
    // marker's time, not as a file of the key channel.
    if (EndsWithNoCase(path, kEventMarkerExt)) {
        LoadMarkerWindow(path, root, loader);
        return;
    }
    // If the event file itself cannot be added, nothing else is loaded.
    if (!m_content.Key().AddFile(path)) {
        Finish(loader, false);
        return;
    }
    TakeKeySpan();
    for (int channel = 0; channel < 4 && !Cancelled(loader); ++channel) {
        if (channel == m_content.keyChannel)
            continue;
        CDriveRecChannel& other = m_content.Channel(channel);
        // Path helpers take one-based channel numbers, so channel + 1 is passed while channel
        // indices stay zero-based.
        const auto same = SameRecordingInChannel(path, channel + 1);
        // A camera without an event file shows the continuous recording of the same minutes.
        if (!same || !other.AddFile(*same))
            other.LoadFilesInRange(ChannelKindFolder(root, channel + 1, kNormalFolder),
                                   m_content.begin, m_content.end);
    }
    if (!Cancelled(loader))
        m_sound.Load([&](CDriveRecAudio& track) {
            // The recording's own audio file comes first; if there is none or it cannot be added,
            // normal audio files within the key span are used.
            const auto audio = AudioOfRecording(path);
            if (!audio || !track.AddFile(*audio))
                track.LoadFilesInRange(CardPathOnDisk(root, "audio/normal"), m_content.begin,
                                       m_content.end);
        });
    // Once the key file is added, an event load reports success even if other channels or the
    // sound found nothing or the load was cancelled.
    Finish(loader, true);
}

void CRecordingLoader::LoadNormal(const std::string& path,
                                  const std::vector<std::string>& groupFiles,
                                  ILoadProgress* loader) {
    Reset(path, kRecordingModeNormal);
    const std::string root = CardRootOfPath(path);
    CDriveRecChannel& key = m_content.Key();

    // The group must start with path itself; an empty group, a different first file or an
    // unreadable first file fails the load.
    if (groupFiles.empty() || groupFiles.front() != path || !key.AddFile(path)) {
        Finish(loader, false);
        return;
    }
    // Later files are added in order, and the first unreadable one ends the group, so the key
    // channel holds an unbroken run from path on.
    for (auto next = std::next(groupFiles.begin()); next != groupFiles.end(); ++next)
        if (!key.AddFile(*next))
            break;
    TakeKeySpan();
    // The first and last titles of the key files let the other channels and the sound pick their
    // files by the same names.
    const auto titles = key.GetFileTitles();
    m_content.firstTitle = titles.first;
    m_content.lastTitle = titles.second;

    for (int channel = 0; channel < 4 && !Cancelled(loader); ++channel) {
        if (channel == m_content.keyChannel)
            continue;
        CDriveRecChannel& other = m_content.Channel(channel);
        // Each other channel takes normal files by title range; when that fails it falls back to
        // its event files within the key span.
        if (!other.LoadFilesByName(ChannelKindFolder(root, channel + 1, kNormalFolder),
                                   m_content.firstTitle, m_content.lastTitle))
            other.LoadFilesInRange(ChannelKindFolder(root, channel + 1, kEventFolder),
                                   m_content.begin, m_content.end);
    }
    if (!Cancelled(loader))
        m_sound.Load([&](CDriveRecAudio& track) {
            // The sound track follows the same rule: normal audio by title range, else event audio
            // within the key span.
            if (!track.LoadFilesByName(CardPathOnDisk(root, "audio/normal"), m_content.firstTitle,
                                       m_content.lastTitle))
                track.LoadFilesInRange(CardPathOnDisk(root, "audio/event"), m_content.begin,
                                       m_content.end);
        });
    // The notice is attached only at the end of a normal load; event loads never attach it, and
    // Reset detaches it at the start of the next load.
    key.SetFileNotice(&m_keyNotice);
    Finish(loader, true);
}

} // namespace trevix
