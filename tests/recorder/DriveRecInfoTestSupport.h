// Shared pieces of the timeline tests: panes, notices and a fixture that writes a card with the
// card generator and loads one of its recordings.
#pragma once

#include "catalogue/SearchListRows.h"
#include "recorder/DriveRecInfo.h"

#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace trevix::test {

// One entry per SetFrame call, flattened so tests can compare plain values; SetFrame fills every
// field, so the defaults only matter for entries a test builds itself.
struct PaneCall {
    int pane = 0;
    bool picture = false;
    std::int64_t timeMs = 0;
    int width = 0;
    int fileIndex = -1;
    int frameIndex = -1;
};

// Pane view double that keeps every frame it is given instead of drawing, and ignores the two
// leading byte arguments of SetFrame.
class RecordingPanes : public IPaneView {
public:
    void SetFrame(std::uint8_t, std::uint8_t, const PaneFrame& frame) override {
        // The frame time goes through ToRecorderMs so expectations can be written as millisecond
        // integers.
        calls.push_back({frame.pane, frame.HasPicture(), ToRecorderMs(frame.time), frame.width,
                         frame.fileIndex, frame.frameIndex});
    }
    // Full repaints are counted apart from the per-pane frame calls.
    void RepaintAll() override { ++repaints; }
    // Returns the calls for one pane in the order they arrived, or an empty vector if that pane
    // never got a frame.
    std::vector<PaneCall> Of(int pane) const {
        std::vector<PaneCall> found;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                     [pane](const PaneCall& call) { return call.pane == pane; });
        return found;
    }
    std::vector<PaneCall> calls;
    int repaints = 0;
};

class RecordingNotices : public IRecordingNotices {
public:
    // Keeps every channel reported, in order and with repeats, so tests can check both how many
    // notices came and for which channel.
    void OnKeyChannelFileChanged(int channel) override { channels.push_back(channel); }
    std::vector<int> channels;
};

// Event recording with 2 seconds before and 2 after its start; all four channels are on unless the
// caller passes a mask.
inline mkcard::RecordingDesc EventDesc(int start,
                                       std::array<bool, 4> channels = {true, true, true, true}) {
    mkcard::RecordingDesc desc;
    desc.kind = mkcard::RecordingKind::Event;
    desc.startSeconds = start;
    desc.channels = channels;
    desc.preSeconds = 2;
    desc.postSeconds = 2;
    return desc;
}

// Normal recording of `files` consecutive files, each `seconds` long, starting at `start`.
inline mkcard::RecordingDesc NormalDesc(int start, int files, int seconds,
                                        std::array<bool, 4> channels = {true, true, true, true}) {
    mkcard::RecordingDesc desc;
    desc.kind = mkcard::RecordingKind::Normal;
    desc.startSeconds = start;
    desc.files = files;
    desc.fileSeconds = seconds;
    desc.channels = channels;
    return desc;
}

class TimelineTest : public ::testing::Test {
protected:
    // The views are attached once, in the constructor, so every later load reports into the
    // status, pane and notice doubles.
    TimelineTest() { recording_.SetViews({&status_, &panes_, &notices_}); }

    // Replaces card_; EXPECT rather than ASSERT lets the test go on and print the writer's error,
    // and the returned reference stays valid until the next Write.
    const mkcard::WrittenCard& Write(std::vector<mkcard::RecordingDesc> recordings) {
        mkcard::CardDesc desc;
        desc.recordings = std::move(recordings);
        desc.autoLogs = false;
        card_ = mkcard::WriteCard(desc, dir_.Path());
        EXPECT_TRUE(card_.Ok()) << card_.error;
        return card_;
    }
    // Empty string when the recording has no such channel; `at` throws std::out_of_range for a
    // recording index past the end.
    std::string VideoPath(int recording, int channel) const {
        const auto* written =
            card_.recordings.at(static_cast<std::size_t>(recording)).Channel(channel);
        return written != nullptr ? written->data.string() : std::string();
    }
    // The normal list of a channel as the file-list window holds it: every normal file in order.
    std::vector<std::string> NormalList(int channel) const {
        std::vector<std::string> paths;
        for (const auto& written : card_.recordings)
            if (written.kind == mkcard::RecordingKind::Normal && written.Channel(channel))
                paths.push_back(written.Channel(channel)->data.string());
        // Sorting by path makes the list order follow file names rather than the order the
        // recordings were described in.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    void LoadEvent(const std::string& path) {
        // An ASSERT failure here leaves only this helper, so callers that must stop should check
        // for fatal failures afterwards.
        ASSERT_TRUE(recording_.StartLoadEvent(path, &loader_));
        recording_.WaitForLoad();
        ASSERT_EQ(loader_.CompletionCount(), 1);
    }
    void LoadNormal(const std::string& path, int channel) {
        ASSERT_TRUE(
            recording_.StartLoadNormal(path, NormalGroupFrom(path, NormalList(channel)), &loader_));
        recording_.WaitForLoad();
        ASSERT_EQ(loader_.CompletionCount(), 1);
    }
    // No bounds checks: channel, file and frame must index data that is already loaded.
    const FRAMEINFOVIDEO& Frame(int channel, int file, int frame) const {
        return recording_.Channel(channel)
            .m_arrFiles[static_cast<std::size_t>(file)]
            .m_pFrames[static_cast<std::size_t>(frame)];
    }
    std::int64_t CurrentMs(int channel) const {
        const auto* frame = recording_.Channel(channel).CurrentFrame();
        // -1 stands for a channel without a current frame.
        return frame != nullptr ? ToRecorderMs(frame->stTime) : -1;
    }
    std::int64_t LastFrameMs(int channel) const {
        const auto& files = recording_.Channel(channel).m_arrFiles;
        // Needs at least one loaded file whose frame array is not empty, since back() on an empty
        // vector is undefined.
        return ToRecorderMs(files.back().m_pFrames.back().stTime);
    }

    // Fixing the zone to UTC makes recorder local times convert to the same milliseconds on every
    // machine.
    ScopedTimeZone zone_{"UTC"};
    TempDir dir_;
    mkcard::WrittenCard card_;
    CBasicPlayStatus status_;
    RecordingPanes panes_;
    RecordingNotices notices_;
    CBasicLoadProgress loader_;
    // Declared last so it is destroyed first, while the status, pane, notice and loader objects it
    // points to still exist.
    CDriveRecInfo recording_;
};

} // namespace trevix::test
