// Recording views and a catalogue for driving the play control on simulated time: every view
// records what it was told, the catalogue holds recordings loaded from generated cards.
#pragma once

#include "catalogue/SearchListRows.h"
#include "catalogue/SearchViews.h"
#include "playback/MgrPlayControl.h"
#include "recorder/DriveRecInfo.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevix::test {

// Keeps the last value each display was given. Car-signal bits are appended so a test sees every
// report, and slider and indicator stay empty until set.
class FakeStatusDisplays : public IStatusDisplays {
public:
    void ShowDateTime(const SYSTEMTIME& time) override { lastTime = time; }
    void ShowGValues(float x, float y, float z) override { g = {x, y, z}; }
    void ShowSpeed(int kmh, const GPSINFO&) override { speed = kmh; }
    void ShowGps(const GPSINFO& fix) override { gps = fix; }
    void ShowCarSignal(std::uint8_t bits) override { carSignals.push_back(bits); }
    void ShowTimeSlider(std::int64_t seconds) override { slider = seconds; }
    void ShowSpeedIndicator(std::string_view text) override { indicator = std::string(text); }

    SYSTEMTIME lastTime;
    std::array<float, 3> g{};
    // -1 until a speed is shown.
    int speed = -1;
    GPSINFO gps;
    std::vector<std::uint8_t> carSignals;
    std::optional<std::int64_t> slider;
    std::optional<std::string> indicator;
};

// A graph of samples at given millisecond times. It has a graph as soon as any time is set.
class FakeGSensor : public IGSensorHost {
public:
    bool HasGraph() const override { return !times.empty(); }
    int SampleCount() const override { return static_cast<int>(times.size()); }
    int CurrentSample() const override { return current; }
    std::optional<std::int64_t> SampleTimeMs(int index) const override {
        if (index < 0 || index >= SampleCount())
            return std::nullopt;
        return times[static_cast<std::size_t>(index)];
    }
    // Nearest sample by absolute difference, or -1 when empty. Only a strictly smaller distance
    // replaces the best, so ties keep the lower index. For example, times 0, 1000, 2000 and a time
    // of 1500 give 1.
    int FindSampleByTime(std::int64_t timeMs) const override {
        int best = -1;
        for (int i = 0; i < SampleCount(); ++i)
            if (best < 0 || std::llabs(times[static_cast<std::size_t>(i)] - timeMs) <
                                std::llabs(times[static_cast<std::size_t>(best)] - timeMs))
                best = i;
        return best;
    }
    // Records each selection with its notify flag, so tests can tell silent selections apart.
    void SelectSample(int index, bool notify) override {
        current = index;
        selections.push_back({index, notify});
    }
    void MoveCursorToTime(std::int64_t timeMs) override { cursor = timeMs; }

    std::vector<std::int64_t> times;
    int current = 0;
    std::vector<std::pair<int, bool>> selections;
    std::optional<std::int64_t> cursor;
};

// Counts posted and immediate map updates separately.
class FakeMap : public IMapNotices {
public:
    void PostMapSyncUpdate() override { ++posted; }
    void RefreshMapNow() override { ++refreshed; }
    int posted = 0;
    int refreshed = 0;
};

class FakeSound : public IPlaySound {
public:
    // Counts opens and keeps the feed. Opening succeeds only while canOpen is true.
    bool Open(IAudioFeed* feed) override {
        ++opens;
        openedWith = feed;
        open = canOpen;
        return open;
    }
    bool IsOpen() const override { return open; }
    void Pause() override { ++pauses; }
    void Resume() override { ++resumes; }
    // Counts closes and marks the sound closed.
    void Close() override {
        open = false;
        ++closes;
    }
    bool canOpen = true;
    bool open = false;
    IAudioFeed* openedWith = nullptr;
    int opens = 0, pauses = 0, resumes = 0, closes = 0;
};

class FakeMemo : public IMemoSound {
public:
    // Always succeeds and records each path in order.
    bool Play(const std::string& path) override {
        played.push_back(path);
        return true;
    }
    void Stop() override { ++stops; }
    std::vector<std::string> played;
    int stops = 0;
};

// The loaded kind and layout flags are plain fields a test sets. Selected rows and pane samples
// are recorded in call order.
class FakePlayHost : public IPlayHost {
public:
    int LoadedKind() const override { return kind; }
    bool IsThumbnailLayout() const override { return thumbnail; }
    bool IsSingleLayout() const override { return single; }
    bool IsPanelEnlarged() const override { return enlarged; }
    // Only the recording index is kept; the first argument is ignored.
    void SelectListRow(int, int recordingIndex) override { selectedRows.push_back(recordingIndex); }
    void UpdatePanesForSample(int index) override { paneSamples.push_back(index); }
    std::string SelectedMemoPicture() const override { return memoPicture; }

    int kind = kLoadedEvent;
    bool thumbnail = false, single = false, enlarged = false;
    std::vector<int> selectedRows;
    std::vector<int> paneSamples;
    std::string memoPicture;
};

// Loaded recordings; selecting one shows it at its begin.
class FakeCatalogue : public IPlayCatalogue {
public:
    int CurrentRecording() const override { return current; }
    int RecordingCount() const override { return static_cast<int>(recordings.size()); }
    // nullptr for any index outside 0 to count - 1.
    CDriveRecInfo* Recording(int index) override {
        if (index < 0 || index >= RecordingCount())
            return nullptr;
        return recordings[static_cast<std::size_t>(index)].get();
    }
    void SelectRecording(int index) override {
        current = index;
        // An index out of range still becomes current but moves no recording.
        if (CDriveRecInfo* recording = Recording(index))
            recording->GotoTime(recording->BeginMs(), true, true);
    }
    // Speed is twice the pulse count, so tests expect a raw 999 to show as 1998.
    int CarPulseSpeed(int pulses) const override { return pulses * 2; }

    std::vector<std::unique_ptr<CDriveRecInfo>> recordings;
    // -1 while no recording is selected.
    int current = -1;
};

// A play control on simulated time with recorded views.
struct PlayFixture {
    CSimulatedPlayClock clock;
    CManualPlayTimer videoTimer, logTimer;
    FakeCatalogue catalogue;
    FakePlayHost host;
    FakeStatusDisplays status;
    FakeGSensor gsensor;
    FakeMap map;
    FakeSound sound;
    FakeMemo memo;
    // Members are initialised in declaration order, so the control is built after every fake it is
    // handed.
    CMgrPlayControl control{clock,    videoTimer,
                            logTimer, catalogue,
                            host,     PlayControlViews{&status, &gsensor, &map, &sound, &memo}};

    // Loads an event (data path of any channel) or the normal group starting at path.
    CDriveRecInfo& Load(const std::string& path, std::vector<std::string> normalList = {}) {
        // An empty normalList loads an event. Otherwise the normal group is built from the list.
        auto recording = std::make_unique<CDriveRecInfo>();
        CBasicLoadProgress progress;
        const bool started =
            normalList.empty()
                ? recording->StartLoadEvent(path, &progress)
                : recording->StartLoadNormal(path, NormalGroupFrom(path, normalList), &progress);
        EXPECT_TRUE(started);
        // Waits for the load to end before checking that its progress did not fail.
        recording->WaitForLoad();
        EXPECT_NE(progress.LoadState(), kLoadStateFailed) << path;
        // Set before the push, so the index equals the recording's position in the catalogue.
        recording->SetRecordingIndex(static_cast<int>(catalogue.recordings.size()));
        // The control is the recording's first view; the other two are left null.
        recording->SetViews(RecordingViews{&control, nullptr, nullptr});
        catalogue.recordings.push_back(std::move(recording));
        return *catalogue.recordings.back();
    }

    // One expiry of the running video timer after ms of simulated time.
    void Tick(std::uint32_t ms) {
        // The clock moves first so the tick sees the elapsed time. The handler called matches the
        // timer kind the control chose.
        clock.Advance(ms);
        if (control.UsesPreciseTimer())
            control.TimeProc(kVideoTimerId);
        else
            control.OnTimer(kVideoTimerId);
    }
    // Ticks at the timer's period until playback stops; the shown times of every tick.
    std::vector<std::int64_t> PlayToStop(int maxTicks = 20000) {
        std::vector<std::int64_t> shown;
        // Stops when the control turns its timer off, or after maxTicks so a control that never
        // stops still ends the test.
        for (int i = 0; i < maxTicks && control.TimerActive(); ++i) {
            // Each tick advances by the timer's current period, which changes with the state.
            Tick(static_cast<std::uint32_t>(videoTimer.Period()));
            shown.push_back(control.ShownTimeMs());
        }
        return shown;
    }
};

// A small four-channel card with the given recordings.
inline mkcard::WrittenCard WritePlayCard(const TempDir& dir,
                                         std::vector<mkcard::RecordingDesc> recordings) {
    // Writes a card into dir with automatic logs off and quality 1. A failed write is reported
    // with its error.
    mkcard::CardDesc desc;
    desc.recordings = std::move(recordings);
    desc.autoLogs = false;
    desc.quality = 1;
    mkcard::WrittenCard card = mkcard::WriteCard(desc, dir.Path());
    EXPECT_TRUE(card.Ok()) << card.error;
    return card;
}

// An event at 4 pictures per second, 2 seconds before and 2 after.
inline mkcard::RecordingDesc SmallEvent(mkcard::Codec codec = mkcard::Codec::Mpeg4) {
    mkcard::RecordingDesc desc;
    desc.kind = mkcard::RecordingKind::Event;
    desc.codec = codec;
    desc.fps = 4;
    desc.preSeconds = 2;
    desc.postSeconds = 2;
    return desc;
}

// A normal recording split into files of 3 seconds at 2 pictures per second.
inline mkcard::RecordingDesc SmallNormal(int files, mkcard::Codec codec = mkcard::Codec::Mpeg4) {
    mkcard::RecordingDesc desc;
    desc.kind = mkcard::RecordingKind::Normal;
    desc.codec = codec;
    desc.fps = 2;
    desc.files = files;
    desc.fileSeconds = 3;
    return desc;
}

// The data file of a channel, or an empty string when the recording has no such channel.
inline std::string DataPath(const mkcard::WrittenRecording& recording, int channel = 0) {
    const mkcard::WrittenChannel* written = recording.Channel(channel);
    return written != nullptr ? written->data.string() : std::string();
}

} // namespace trevix::test
