/*
 * Tests the audio output that pulls 16-bit samples from an IAudioFeed and plays them through a
 * sound server chosen by PULSE_SERVER. PlanRefill is checked on its own. Given what the feed
 * returned and the format now open, it chooses to copy the samples, play silence, or reopen with
 * the feed's format. CAudioWaveOut is then checked without a server, where opening must fail
 * quickly. It is also checked against a test sound server whose output is recorded from a monitor,
 * where the length and frequency of the heard tone and the lead of each feed call are measured.
 */
#include "playback/AudioWaveOut.h"

#include "tests/support/PulseTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace trevix {
namespace {

using namespace std::chrono_literals;

// Plays stretches of tone, each at its own rate, one second per call; then answers with the
// last format and no samples.
class ToneFeed : public IAudioFeed {
public:
    // One stretch of tone: a number of seconds at a frequency in hertz and a sample rate.
    struct Stretch {
        int seconds;
        double frequency;
        std::uint32_t rate;
    };
    explicit ToneFeed(std::vector<Stretch> stretches) : stretches_(std::move(stretches)) {}

    // Each call returns one second. The call count is walked through the stretches, subtracting
    // each stretch's length until it falls inside one. For example, with {2 s at 8000, 2 s at
    // 16000}, call 3 lands on second 1 of the second stretch. Past every stretch, the last rate
    // and byte count remain, with no samples.
    AudioFeedResult FeedAudio(std::chrono::milliseconds lead) override {
        const std::lock_guard guard(mutex_);
        leads_.push_back(lead);
        int second = calls_++;
        AudioFeedResult result;
        result.hasRecording = true;
        for (const Stretch& stretch : stretches_) {
            result.rate = stretch.rate;
            // rate * 2 bytes is two bytes for each of the rate 16-bit samples of one second.
            result.byteCount = stretch.rate * 2;
            if (second < stretch.seconds) {
                // Each call's tone is stored in samples_, which result.samples then refers to. The
                // mutex covers it because the test thread reads Calls and Leads while playback
                // runs.
                samples_ = test::Tone(stretch.frequency, stretch.rate, stretch.rate, 8000,
                                      static_cast<std::size_t>(second) * stretch.rate);
                result.samples = samples_;
                return result;
            }
            // This second lies past the stretch, so it is counted into the next one.
            second -= stretch.seconds;
        }
        return result;
    }

    int Calls() const {
        const std::lock_guard guard(mutex_);
        return calls_;
    }
    std::vector<std::chrono::milliseconds> Leads() const {
        const std::lock_guard guard(mutex_);
        return leads_;
    }

private:
    const std::vector<Stretch> stretches_;
    mutable std::mutex mutex_;
    int calls_ = 0;
    std::vector<std::chrono::milliseconds> leads_;
    std::vector<std::int16_t> samples_;
};

// Polls every 20 ms. Returns false only when the condition is still false once the deadline has
// passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Builds a feed result that has a recording, with the given rate, channel count, byte count and
// samples.
AudioFeedResult Fed(std::uint32_t rate, std::uint32_t channels, std::size_t bytes,
                    std::span<const std::int16_t> samples) {
    AudioFeedResult result;
    result.hasRecording = true;
    result.rate = rate;
    result.channels = channels;
    result.byteCount = bytes;
    result.samples = samples;
    return result;
}

TEST(AudioRefillPlan, FollowsTheFeedsFormat) {
    // The open format matches Fed(8000, 1, 16000), so equal values there mean the same format.
    const pulse::PcmFormat open{8000, 1, 16000};
    const std::vector<std::int16_t> second(8000, 100);
    using Action = RefillPlan::Action;

    EXPECT_EQ(PlanRefill(Fed(8000, 1, 16000, second), open).action, Action::Copy);
    // Same format but no samples gives silence, not a reopen.
    EXPECT_EQ(PlanRefill(Fed(8000, 1, 16000, {}), open).action, Action::Silence);
    AudioFeedResult noRecording = Fed(44100, 2, 176400, second);
    noRecording.hasRecording = false;
    // Without a recording the format is ignored, even when it differs from the open one.
    EXPECT_EQ(PlanRefill(noRecording, open).action, Action::Silence);

    // A new rate gives Reopen, carrying the feed's whole format.
    const RefillPlan faster = PlanRefill(Fed(16000, 1, 32000, second), open);
    EXPECT_EQ(faster.action, Action::Reopen);
    EXPECT_EQ(faster.format, (pulse::PcmFormat{16000, 1, 32000}));
    // A new byte count alone, or a new channel count alone, is a new format too.
    EXPECT_EQ(PlanRefill(Fed(8000, 1, 8000, {}), open).action, Action::Reopen);
    EXPECT_EQ(PlanRefill(Fed(8000, 2, 16000, {}), open).action, Action::Reopen);
}

TEST(AudioRefillPlan, FormatsTheOutputCannotTakePlaySilence) {
    const pulse::PcmFormat open{8000, 1, 16000};
    using Action = RefillPlan::Action;
    EXPECT_EQ(PlanRefill(Fed(0, 1, 16000, {}), open).action, Action::Silence);
    EXPECT_EQ(PlanRefill(Fed(8000, 0, 16000, {}), open).action, Action::Silence);
    EXPECT_EQ(PlanRefill(Fed(8000, 1, 0, {}), open).action, Action::Silence);
    EXPECT_EQ(PlanRefill(Fed(8000, 2, 16001, {}), open).action, Action::Silence); // half frame
    // Two bytes beyond the output's largest buffer.
    EXPECT_EQ(PlanRefill(Fed(8000, 1, pulse::kMaxBufferBytes + 2, {}), open).action,
              Action::Silence);
    EXPECT_EQ(PlanRefill(Fed(8000, 200, 16000, {}), open).action, Action::Silence);
}

TEST(AudioWaveOut, RefusesUnusableFormatsAndClosesIdempotently) {
    CAudioWaveOut output;
    // The arguments are feed, rate, byte count and channels. A zero rate, a zero byte count and a
    // byte count that is not whole frames are each refused.
    EXPECT_FALSE(output.Open(nullptr, 0, 16000, 1));
    EXPECT_FALSE(output.Open(nullptr, 8000, 0, 1));
    EXPECT_FALSE(output.Open(nullptr, 8000, 16001, 2));
    EXPECT_FALSE(output.IsOpen());
    EXPECT_TRUE(output.IsStopped());
    output.Close();
    output.Close();
    // Rate and channels read 8000 and 1 even though nothing was opened.
    EXPECT_EQ(output.Rate(), 8000u);
    EXPECT_EQ(output.Channels(), 1u);
    // Pause and Restart fail while nothing is open.
    EXPECT_FALSE(output.Pause());
    EXPECT_FALSE(output.Restart());
}

TEST(AudioWaveOut, FailsQuicklyWithoutASoundServer) {
    test::TempDir dir;
    ToneFeed feed({{3, 500, 8000}});
    CAudioWaveOut output;
    {
        // A socket path that does not exist, inside a fresh folder.
        const test::ScopedEnv server("PULSE_SERVER", "unix:" + dir.Str() + "/no-such-socket");
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(output.Open(&feed));
        EXPECT_LT(std::chrono::steady_clock::now() - before, pulse::kServerTimeout);
    }
    // A server that takes the connection and never answers must not hang the opening either.
    const test::SilentSocket silent(dir.Str() + "/silent");
    ASSERT_TRUE(silent.IsListening());
    const test::ScopedEnv server("PULSE_SERVER", "unix:" + dir.Str() + "/silent");
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(output.Open(&feed));
    // Here the bound is kServerTimeout plus three seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - before, pulse::kServerTimeout + 3s);
    EXPECT_FALSE(output.IsOpen());
    // The feed is never asked for audio when opening fails.
    EXPECT_EQ(feed.Calls(), 0);
}

TEST(AudioWaveOutSound, PlaysTheFedToneAndAsksOneSecondAhead) {
    // Skipped unless the test sound server is there. The sink is set to 100% so that the monitor
    // hears the tone.
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState fullVolume("100%", false);
    ToneFeed feed({{3, 700, 8000}});
    test::MonitorRecorder recorder;
    ASSERT_TRUE(recorder.Start());

    CAudioWaveOut output;
    ASSERT_TRUE(output.Open(&feed, 8000, 16000, 1));
    EXPECT_TRUE(output.Restart());
    EXPECT_TRUE(output.IsOpen());
    // The fifth second is asked for when the three seconds of tone have played.
    ASSERT_TRUE(WaitFor([&] { return feed.Calls() >= 5; }, 60s));
    // Then waits for 4000 more recorded samples, half a second at 8000 per second, so the tail of
    // the tone reaches the recorder.
    ASSERT_TRUE(recorder.WaitForSamples(recorder.RecordedSamples() + 4000, 30s));
    output.Close();
    const auto samples = recorder.Stop();
    EXPECT_FALSE(output.IsOpen());
    // Closing again after Close is allowed.
    output.Close();

    const auto leads = feed.Leads();
    ASSERT_GE(leads.size(), 5u);
    // The first second is heard at once, every later one after the second still queued.
    EXPECT_LE(leads[0], 50ms);
    // Each later lead lies within 150 ms of one second.
    for (std::size_t i = 1; i < leads.size(); ++i) {
        EXPECT_GE(leads[i], 850ms) << "call " << i;
        EXPECT_LE(leads[i], 1150ms) << "call " << i;
    }

    const test::SoundStretch sound = test::FindSound(samples, 1000);
    ASSERT_TRUE(sound.Found()) << "nothing was heard";
    // At 8000 samples per second, the heard stretch must last about the three seconds fed.
    EXPECT_NEAR(sound.Seconds(8000), 3.0, 0.5);
    // 800 samples, a tenth of a second, are trimmed from each edge before the frequency is
    // counted.
    const std::span<const std::int16_t> middle(samples.data() + sound.first + 800,
                                               sound.end - sound.first - 1600);
    EXPECT_NEAR(test::ZeroCrossingFrequency(middle, 8000), 700, 10);
}

TEST(AudioWaveOutSound, ReopensWhenTheRecordingsFormatChanges) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState fullVolume("100%", false);
    ToneFeed feed({{2, 500, 8000}, {2, 1000, 16000}});
    test::MonitorRecorder recorder;
    ASSERT_TRUE(recorder.Start());

    CAudioWaveOut output;
    ASSERT_TRUE(output.Open(&feed));
    // The rate follows the feed to 16000 once the first two seconds have been fed. The buffer is
    // 32000 bytes, one second at two bytes a sample.
    ASSERT_TRUE(WaitFor([&] { return output.Rate() == 16000; }, 60s));
    EXPECT_EQ(output.BufferSize(), 32000u);
    // Six calls: the four seconds of tone and two more after the end.
    ASSERT_TRUE(WaitFor([&] { return feed.Calls() >= 6; }, 60s));
    ASSERT_TRUE(recorder.WaitForSamples(recorder.RecordedSamples() + 4000, 30s));
    output.Close();
    const auto samples = recorder.Stop();
    // After Close the rate reads 8000 again.
    EXPECT_EQ(output.Rate(), 8000u);

    const test::SoundStretch sound = test::FindSound(samples, 1000);
    ASSERT_TRUE(sound.Found()) << "nothing was heard";
    // No second is lost at the change: both tones play whole.
    EXPECT_NEAR(sound.Seconds(8000), 4.0, 0.5);
    // The first second after a 0.1 s margin and the last second before one. The recorder runs at
    // 8000 per second whatever the output's rate.
    const std::span<const std::int16_t> first(samples.data() + sound.first + 800, 8000);
    const std::span<const std::int16_t> last(samples.data() + sound.end - 800 - 8000, 8000);
    EXPECT_NEAR(test::ZeroCrossingFrequency(first, 8000), 500, 10);
    EXPECT_NEAR(test::ZeroCrossingFrequency(last, 8000), 1000, 15);
}

TEST(AudioWaveOutSound, PlaysSilenceWithoutARecordingAndPausesAndResumes) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    CAudioWaveOut output;
    ASSERT_TRUE(output.Open(nullptr));
    // Pause and Restart both succeed on an open output.
    EXPECT_TRUE(output.Pause());
    EXPECT_TRUE(output.Restart());
    EXPECT_FALSE(output.IsStopped());
    // Opening again closes the previous output first.
    ToneFeed feed({{1, 500, 8000}});
    ASSERT_TRUE(output.Open(&feed));
    // Two calls: the one second of tone and one after it.
    ASSERT_TRUE(WaitFor([&] { return feed.Calls() >= 2; }, 30s));
    output.Close();
    EXPECT_TRUE(output.IsStopped());
}

} // namespace
} // namespace trevix
