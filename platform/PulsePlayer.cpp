/*
 * Plays 16-bit PCM on the server's default sink by keeping a playback stream topped up from two
 * alternating buffers. Open connects, creates the stream under the connection's lock and starts
 * Run on its own thread. Run holds that lock and waits until the server has room for a whole
 * buffer. It then releases the lock while the IPcmSource fills the buffer, and writes the result
 * or reacts to an End or Reopen answer. The server's callbacks only signal the connection, which
 * wakes Run or a pending WaitUntil. Close sets stopped_, signals and joins the thread before it
 * tears down the stream and connection.
 */
#include "platform/PulsePlayer.h"

#include "platform/TraceLog.h"

#include <pulse/context.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace trevix::pulse {
namespace {

// Releases the loop's lock for a stretch of work that must not block the loop (the source).
class Unlocked {
public:
    explicit Unlocked(const PulseConnection& connection) : loop_(connection.MainLoop()) {
        pa_threaded_mainloop_unlock(loop_);
    }
    // Relocking in the destructor returns Run to the locked state it expects on every path out of
    // the source call, an exception included.
    ~Unlocked() { pa_threaded_mainloop_lock(loop_); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// Matches the PcmFormat defaults; Format reports it when there is no connection, and Close
// restores it.
constexpr PcmFormat kClosedFormat{8000, 1, 16000};

} // namespace

bool PcmFormat::IsValid() const {
    // Example: 8000 Hz mono with 16000 bytes passes (BlockAlign 2, 16000 % 2 == 0), while stereo
    // with 16002 bytes fails (BlockAlign 4, remainder 2).
    return rate > 0 && rate <= PA_RATE_MAX && channels > 0 && channels <= PA_CHANNELS_MAX &&
           bufferBytes > 0 && bufferBytes <= kMaxBufferBytes && bufferBytes % BlockAlign() == 0;
}

PulsePlayer::PulsePlayer(std::string clientName) : clientName_(std::move(clientName)) {}

PulsePlayer::~PulsePlayer() {
    Close();
}

PcmFormat PulsePlayer::Format() const {
    if (!connection_)
        return kClosedFormat;
    const PulseConnection::Lock lock(*connection_);
    return format_;
}

bool PulsePlayer::Open(const PcmFormat& format, IPcmSource& source) {
    Close();
    if (!format.IsValid())
        return false;
    auto connection = PulseConnection::Connect(clientName_.c_str(), kServerTimeout);
    if (!connection) {
        TRACE("Sound output: no sound server");
        return false;
    }
    connection_ = std::move(connection);
    bool created = false;
    {
        const PulseConnection::Lock lock(*connection_);
        // Close leaves stopped_ true, and CreateStream's wait gives up as soon as stopped_ is set,
        // so it must be cleared before the stream is created.
        stopped_ = false;
        ended_ = false;
        corked_ = false;
        created = CreateStream(format, false);
    }
    if (!created) {
        TRACE("Sound output: the server refused a stream of %u Hz, %u channels", format.rate,
              format.channels);
        // Dropping the connection makes IsOpen false again; no thread has been started, so
        // stopped_ can be set directly.
        connection_.reset();
        stopped_ = true;
        return false;
    }
    // source_ must be set before the thread starts, because Run reads it on its first refill.
    source_ = &source;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void PulsePlayer::Close() {
    if (connection_) {
        const PulseConnection::Lock lock(*connection_);
        // Setting stopped_ and signalling under the lock wakes Run out of Wait. The join below
        // happens outside the lock, since Run holds it for its whole loop.
        stopped_ = true;
        connection_->Signal();
    }
    stopped_ = true;
    if (thread_.joinable())
        thread_.join();
    if (connection_) {
        {
            const PulseConnection::Lock lock(*connection_);
            // Runs only after the join, so the refill thread can no longer touch stream_ or the
            // buffers.
            DestroyStream();
            format_ = kClosedFormat;
        }
        connection_.reset();
    }
    source_ = nullptr;
}

bool PulsePlayer::Pause() {
    return Cork(true);
}

bool PulsePlayer::Restart() {
    return Cork(false);
}

bool PulsePlayer::Cork(bool corked) {
    if (!connection_)
        return false;
    const PulseConnection::Lock lock(*connection_);
    if (!StreamUsable())
        return false;
    // Remembered so that a reopen in Run starts the new stream in the same paused or playing
    // state.
    corked_ = corked;
    return connection_->Finish(pa_stream_cork(stream_, corked ? 1 : 0, OnSuccess, this),
                               Clock::now() + kServerTimeout);
}

bool PulsePlayer::CreateStream(const PcmFormat& format, bool corked) {
    const pa_sample_spec spec{PA_SAMPLE_S16NE, format.rate,
                              static_cast<std::uint8_t>(format.channels)};
    stream_ = pa_stream_new(connection_->Context(), clientName_.c_str(), &spec, nullptr);
    if (stream_ == nullptr)
        return false;
    pa_stream_set_state_callback(stream_, OnStreamEvent, this);
    pa_stream_set_write_callback(stream_, OnStreamRequest, this);

    // The queue holds exactly the two buffers; the server asks for more a whole buffer at a
    // time and starts playing as soon as the first one is queued.
    const auto bufferBytes = static_cast<std::uint32_t>(format.bufferBytes);
    pa_buffer_attr attributes{};
    // Example: 16000-byte buffers ask for maxlength and tlength of 32000 and prebuf and minreq of
    // 16000; fragsize -1 leaves that recording-only value to the server.
    attributes.maxlength = 2 * bufferBytes;
    attributes.tlength = 2 * bufferBytes;
    attributes.prebuf = bufferBytes;
    attributes.minreq = bufferBytes;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    // Timing reports let each refill know when its buffer will be heard.
    auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (corked)
        flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        DestroyStream();
        return false;
    }
    const bool ready = connection_->WaitUntil(
        [this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            // The wait ends on readiness, on any failed or terminated state, or on Close, so a
            // refused stream does not hold the caller for the full timeout.
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state) || stopped_;
        },
        Clock::now() + kServerTimeout);
    if (!ready || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        DestroyStream();
        return false;
    }
    // A first timing report, so that the first buffer already knows the sink's own delay.
    connection_->Finish(pa_stream_update_timing_info(stream_, OnSuccess, this),
                        Clock::now() + kServerTimeout);
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_);
    refillThreshold_ = format.bufferBytes;
    if (granted != nullptr && granted->tlength > 0)
        refillThreshold_ = std::min<std::size_t>(refillThreshold_, granted->tlength);
    format_ = format;
    // Each CreateStream resizes both buffers to the new format's size, which is why a reopen needs
    // no other buffer handling.
    for (auto& buffer : buffers_)
        buffer.assign(format.bufferBytes, std::byte{0});
    nextBuffer_ = 0;
    return true;
}

void PulsePlayer::DestroyStream() {
    ReleaseStream(stream_);
}

bool PulsePlayer::StreamUsable() const {
    return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulsePlayer::Run() {
    // The lock is held for the whole loop and released only inside Wait and while the source runs.
    const PulseConnection::Lock lock(*connection_);
    FillStage stage = FillStage::First;
    while (!stopped_) {
        // Sleep until the server has played a buffer (or the stream broke, or Close came).
        std::size_t writable = 0;
        while (!stopped_ && StreamUsable()) {
            writable = pa_stream_writable_size(stream_);
            // pa_stream_writable_size returns (size_t)-1 on error; that value must not count as
            // room.
            if (writable != static_cast<std::size_t>(-1) && writable >= refillThreshold_)
                break;
            connection_->Wait();
        }
        if (stopped_ || !StreamUsable())
            break;

        std::vector<std::byte>& buffer = buffers_[nextBuffer_];
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        // Copied while still locked, because the source runs unlocked and must see one consistent
        // format.
        const PcmFormat open = format_;
        const std::chrono::microseconds startsIn = TimeUntilPlayed();
        Fill fill;
        {
            const Unlocked unlocked(*connection_);
            fill = source_->FillBuffer(stage, open, buffer, startsIn);
        }
        // Close or a stream failure may have come while the lock was released, so both are checked
        // again before the stream is used.
        if (stopped_ || !StreamUsable())
            break;

        if (fill.kind == Fill::Kind::End) {
            Drain();
            break;
        }
        if (fill.kind == Fill::Kind::Reopen && fill.format.IsValid() && fill.format != open) {
            // The buffer still queued plays out first: it is the second before the new one.
            Drain();
            if (stopped_)
                break;
            // The old stream goes before the new one is created. A failure ends the loop, and the
            // thread then reports the output as ended.
            DestroyStream();
            if (!CreateStream(fill.format, corked_)) {
                TRACE("Sound output: reopening with %u Hz, %u channels failed", fill.format.rate,
                      fill.format.channels);
                break;
            }
            stage = FillStage::First;
            continue;
        }
        // A reopen to an unusable format plays the buffer as it is: silence.
        const std::size_t bytes =
            fill.kind == Fill::Kind::Write ? std::min(fill.bytes, buffer.size()) : buffer.size();
        // Only whole frames are written: in stereo (BlockAlign 4) a 1001-byte answer writes 1000
        // bytes.
        const std::size_t whole = bytes - bytes % open.BlockAlign();
        if (whole > 0 &&
            pa_stream_write(stream_, buffer.data(), whole, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        nextBuffer_ ^= 1;
        // The stages advance First, Second, Next, then stay at Next until a reopen resets them to
        // First.
        stage = stage == FillStage::First ? FillStage::Second : FillStage::Next;
    }
    // Set while still locked, so IsPlaying turns false whether the source ended, the stream broke
    // or Close stopped the loop.
    ended_ = true;
    DestroyStream();
}

std::chrono::microseconds PulsePlayer::TimeUntilPlayed() const {
    pa_usec_t latency = 0;
    int negative = 0;
    // A negative latency means the sample would already be due, so it counts as zero.
    if (pa_stream_get_latency(stream_, &latency, &negative) == 0)
        return std::chrono::microseconds(negative != 0 ? 0 : static_cast<std::int64_t>(latency));
    // No timing report yet: what is queued, from the free room of the queue.
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_);
    const std::size_t writable = pa_stream_writable_size(stream_);
    if (granted == nullptr || writable == static_cast<std::size_t>(-1) ||
        writable >= granted->tlength)
        return std::chrono::microseconds(0);
    // Example: tlength 32000 with 16000 writable leaves 16000 bytes queued; at 8000 Hz mono (16000
    // bytes per second) that is 1,000,000 microseconds. The max with 1 keeps the division defined.
    const std::size_t queued = granted->tlength - writable;
    return std::chrono::microseconds(static_cast<std::int64_t>(
        queued * 1000000 / std::max<std::size_t>(1, format_.BytesPerSecond())));
}

void PulsePlayer::Drain() {
    pa_operation* op = pa_stream_drain(stream_, OnSuccess, this);
    if (op == nullptr)
        return;
    // What is queued plays out in at most two buffers' time.
    const auto queued = std::chrono::milliseconds(
        2000 * 2 * format_.bufferBytes / std::max<std::size_t>(1, format_.BytesPerSecond()));
    const bool done = connection_->WaitUntil(
        [&] { return stopped_ || pa_operation_get_state(op) != PA_OPERATION_RUNNING; },
        Clock::now() + queued + kServerTimeout);
    // A drain that timed out or was cut short by Close is cancelled before the operation is
    // released.
    if (!done || pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_unref(op);
}

void PulsePlayer::OnStreamEvent(pa_stream*, void* userdata) {
    // Each callback receives this player as userdata and only wakes whoever waits on the
    // connection; Run and WaitUntil then read the state themselves.
    static_cast<PulsePlayer*>(userdata)->connection_->Signal();
}

void PulsePlayer::OnStreamRequest(pa_stream*, std::size_t, void* userdata) {
    static_cast<PulsePlayer*>(userdata)->connection_->Signal();
}

void PulsePlayer::OnSuccess(pa_stream*, int, void* userdata) {
    static_cast<PulsePlayer*>(userdata)->connection_->Signal();
}

} // namespace trevix::pulse
