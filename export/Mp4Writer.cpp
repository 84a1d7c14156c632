/*
 * Encodes BGR pictures to H.264 and 8 kHz sound to AAC through FFmpeg's libraries, and muxes both
 * into an MP4 file. Open builds every encoder, converter and buffer into a State and hands it to
 * state_ only once the header is written, so a null state_ means the writer is not open. Each
 * picture is converted to YUV 4:2:0 and sent straight to the video encoder. Each second of sound
 * is resampled to 48 kHz float, queued in a FIFO and cut into encoder-sized frames. Packets from
 * both encoders go to the muxer through DrainPackets. Close flushes both encoders before writing
 * the trailer.
 */
#include "export/Mp4Writer.h"

#include "platform/OutputFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <string>
#include <vector>

namespace trevix {

namespace {

// Rate of the samples WriteAudioSecond takes: 8000 of them make one second.
constexpr int kSourceSampleRate = 8000;
// AAC at the rate every player takes.
constexpr int kOutputSampleRate = 48000;

// These deleters let each FFmpeg object live in a unique_ptr, so an early return frees whatever
// was made so far. This one closes the output file first when avio_open opened one, so resetting
// State's format also closes the file.
struct FormatDeleter {
    void operator()(AVFormatContext* context) const {
        if (context->pb != nullptr)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResampleDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

// Takes every packet the encoder has ready and writes it into stream; false on an error.
bool DrainPackets(AVFormatContext& format, AVCodecContext& encoder, AVStream& stream,
                  AVPacket& packet) {
    for (;;) {
        // EAGAIN means the encoder wants more input, and EOF means a flushed encoder is empty.
        // Both end the drain without an error.
        const int received = avcodec_receive_packet(&encoder, &packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // Every packet lasts at least one tick, the last picture too.
        if (packet.duration == 0)
            packet.duration = 1;
        // Encoder timestamps count in the encoder's time base, and the muxer may set its own
        // stream time base at the header. For example, video frame 30 at 1/30 becomes one second
        // in the stream's units.
        av_packet_rescale_ts(&packet, encoder.time_base, stream.time_base);
        packet.stream_index = stream.index;
        // The muxer takes over the packet's data, so the same packet can be reused for the next
        // receive.
        if (av_interleaved_write_frame(&format, &packet) < 0)
            return false;
    }
}

} // namespace

// Holds everything Open creates. Members are destroyed in reverse order, so the format context,
// and with it the file, is freed last, after the encoders.
struct CMp4Writer::State {
    std::unique_ptr<AVFormatContext, FormatDeleter> format;
    std::unique_ptr<AVCodecContext, CodecDeleter> video;
    std::unique_ptr<AVCodecContext, CodecDeleter> audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    std::unique_ptr<AVFrame, FrameDeleter> picture;
    std::unique_ptr<AVFrame, FrameDeleter> sound;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    std::unique_ptr<SwsContext, ScaleDeleter> scale;
    std::unique_ptr<SwrContext, ResampleDeleter> resample;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
    int sourceWidth = 0;
    int sourceHeight = 0;
    // Counts pictures, one tick of the 1/fps video time base each.
    std::int64_t videoPts = 0;
    // Counts output samples, in the audio time base of 1/48000 s.
    std::int64_t audioPts = 0;
    // Set by the first write or encode error; after that every write refuses and Close fails.
    bool failed = false;
};

CMp4Writer::CMp4Writer() = default;

CMp4Writer::~CMp4Writer() {
    Discard();
}

bool CMp4Writer::Open(const std::filesystem::path& path, int width, int height, int fps,
                      int quality, bool hasAudio) {
    // Drops any earlier file, open or not, and removes its temporary file.
    Discard();
    if (width < 2 || height < 2 || fps < 1)
        return false;
    // The libraries' progress lines are not for the user; errors still reach the log.
    av_log_set_level(AV_LOG_ERROR);
    final_ = path;
    temporary_ = TemporaryPathFor(path);
    // Everything is built in this local State and moved into state_ only at the end, so each early
    // return frees it and leaves the writer closed.
    auto state = std::make_unique<State>();
    state->sourceWidth = width;
    state->sourceHeight = height;

    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", temporary_.c_str()) < 0)
        return false;
    state->format.reset(format);

    // H.264 in 4:2:0 needs even sizes: an odd last row or column is left out.
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    // Falls back to any H.264 encoder. The crf, preset and profile options below are set on
    // whichever encoder is found, and their results are not checked.
    if (h264 == nullptr)
        h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (h264 == nullptr)
        return false;
    state->video.reset(avcodec_alloc_context3(h264));
    AVCodecContext& video = *state->video;
    // Rounds down to even: 641 x 481 becomes 640 x 480.
    video.width = width & ~1;
    video.height = height & ~1;
    video.pix_fmt = AV_PIX_FMT_YUV420P;
    video.time_base = AVRational{1, fps};
    video.framerate = AVRational{fps, 1};
    // Key pictures come at most 2 * fps pictures apart, e.g. 60 at 30 per second.
    video.gop_size = fps * 2;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        video.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Quality 100 gives constant-rate factor 18, quality 10 gives 40.
    const int crf = 18 + (100 - std::clamp(quality, 10, 100)) * 22 / 90;
    av_opt_set(video.priv_data, "crf", std::to_string(crf).c_str(), 0);
    av_opt_set(video.priv_data, "preset", "veryfast", 0);
    av_opt_set(video.priv_data, "profile", "high", 0);
    if (avcodec_open2(&video, h264, nullptr) < 0)
        return false;
    state->videoStream = avformat_new_stream(format, nullptr);
    if (state->videoStream == nullptr ||
        avcodec_parameters_from_context(state->videoStream->codecpar, &video) < 0)
        return false;
    // This time base is only a request: the muxer may change it when the header is written, and
    // DrainPackets rescales for that.
    state->videoStream->time_base = video.time_base;

    if (hasAudio) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (aac == nullptr)
            return false;
        state->audio.reset(avcodec_alloc_context3(aac));
        AVCodecContext& audio = *state->audio;
        audio.sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio.sample_rate = kOutputSampleRate;
        av_channel_layout_default(&audio.ch_layout, 1);
        audio.bit_rate = 64000;
        audio.time_base = AVRational{1, kOutputSampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            audio.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(&audio, aac, nullptr) < 0)
            return false;
        state->audioStream = avformat_new_stream(format, nullptr);
        if (state->audioStream == nullptr ||
            avcodec_parameters_from_context(state->audioStream->codecpar, &audio) < 0)
            return false;
        state->audioStream->time_base = audio.time_base;
        SwrContext* resample = nullptr;
        AVChannelLayout mono;
        av_channel_layout_default(&mono, 1);
        // Converts 8 kHz signed 16-bit mono into 48 kHz planar float mono, which is what the AAC
        // encoder takes.
        if (swr_alloc_set_opts2(&resample, &mono, AV_SAMPLE_FMT_FLTP, kOutputSampleRate, &mono,
                                AV_SAMPLE_FMT_S16, kSourceSampleRate, 0, nullptr) < 0)
            return false;
        state->resample.reset(resample);
        if (swr_init(resample) < 0)
            return false;
        // Starts with room for one second; av_audio_fifo_write grows it when more is queued.
        state->fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, kOutputSampleRate));
        state->sound.reset(av_frame_alloc());
        if (!state->fifo || !state->sound)
            return false;
    }

    state->picture.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    if (!state->picture || !state->packet)
        return false;
    state->picture->format = video.pix_fmt;
    state->picture->width = video.width;
    state->picture->height = video.height;
    if (av_frame_get_buffer(state->picture.get(), 0) < 0)
        return false;
    // Converts BGR at the source size to YUV 4:2:0 at the even size in one step.
    state->scale.reset(sws_getContext(width, height, AV_PIX_FMT_BGR24, video.width, video.height,
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!state->scale)
        return false;

    // The file is created only here, so every failure above leaves nothing on disk.
    if (avio_open(&format->pb, temporary_.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (header < 0) {
        // State is freed first so that the file is closed before it is removed.
        state.reset();
        std::filesystem::remove(temporary_);
        return false;
    }
    state_ = std::move(state);
    videoFrames_ = 0;
    return true;
}

bool CMp4Writer::EncodeVideo(bool flush) {
    State& state = *state_;
    // A null frame puts the encoder into flush mode, after which it hands out every picture it
    // still holds.
    if (avcodec_send_frame(state.video.get(), flush ? nullptr : state.picture.get()) < 0)
        return false;
    return DrainPackets(*state.format, *state.video, *state.videoStream, *state.packet);
}

bool CMp4Writer::WriteVideoFrame(std::span<const std::uint8_t> bgr, int width, int height) {
    if (!state_ || state_->failed)
        return false;
    State& state = *state_;
    // Rows must be packed with no padding: width 640 gives 1920 bytes a row and needs at least
    // 1920 * height bytes.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    if (width != state.sourceWidth || height != state.sourceHeight ||
        bgr.size() < stride * static_cast<std::size_t>(height))
        return false;
    // The encoder may still hold a reference to the previous picture's buffer. This gives the
    // frame a buffer of its own before sws_scale overwrites it.
    if (av_frame_make_writable(state.picture.get()) < 0) {
        state.failed = true;
        return false;
    }
    const std::uint8_t* source[1] = {bgr.data()};
    const int sourceStride[1] = {static_cast<int>(stride)};
    sws_scale(state.scale.get(), source, sourceStride, 0, height, state.picture->data,
              state.picture->linesize);
    state.picture->pts = state.videoPts++;
    if (!EncodeVideo(false)) {
        state.failed = true;
        return false;
    }
    ++videoFrames_;
    return true;
}

bool CMp4Writer::EncodeAudio(bool flush) {
    State& state = *state_;
    AVCodecContext& audio = *state.audio;
    // Uses the encoder's frame size, or 1024 samples when the encoder reports none.
    const int frameSize = audio.frame_size > 0 ? audio.frame_size : 1024;
    // Without flush, a remainder smaller than one frame waits in the FIFO for the next second.
    // With flush, it goes out as a last padded frame.
    while (av_audio_fifo_size(state.fifo.get()) >= frameSize ||
           (flush && av_audio_fifo_size(state.fifo.get()) > 0)) {
        AVFrame& frame = *state.sound;
        // A fresh buffer each round, since the encoder may still reference the previous one.
        av_frame_unref(&frame);
        frame.nb_samples = frameSize;
        frame.format = audio.sample_fmt;
        frame.sample_rate = audio.sample_rate;
        av_channel_layout_copy(&frame.ch_layout, &audio.ch_layout);
        if (av_frame_get_buffer(&frame, 0) < 0)
            return false;
        // A short last frame is filled with silence.
        av_samples_set_silence(frame.data, 0, frameSize, 1, audio.sample_fmt);
        // Reads at most frameSize samples. With fewer left, the tail keeps the silence written
        // just before.
        av_audio_fifo_read(state.fifo.get(), reinterpret_cast<void**>(frame.data), frameSize);
        // pts counts samples: after two 1024-sample frames, the next frame starts at 2048.
        frame.pts = state.audioPts;
        state.audioPts += frameSize;
        if (avcodec_send_frame(&audio, &frame) < 0)
            return false;
        if (!DrainPackets(*state.format, audio, *state.audioStream, *state.packet))
            return false;
    }
    if (!flush)
        return true;
    if (avcodec_send_frame(&audio, nullptr) < 0)
        return false;
    return DrainPackets(*state.format, audio, *state.audioStream, *state.packet);
}

bool CMp4Writer::WriteAudioSecond(std::span<const std::int16_t> samples) {
    if (!state_ || state_->failed || !state_->audio)
        return false;
    State& state = *state_;
    // A fixed buffer of 8000 zeros: shorter input is padded with silence, and samples past 8000
    // are dropped.
    std::vector<std::int16_t> second(kSourceSampleRate, 0);
    std::copy_n(samples.begin(), std::min<std::size_t>(samples.size(), second.size()),
                second.begin());
    // Room for more than 48000 samples, since the resampler's output per call varies around that
    // by what it holds back internally.
    std::vector<float> resampled(kOutputSampleRate + 256);
    const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(second.data())};
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(resampled.data())};
    const int converted = swr_convert(state.resample.get(), out, static_cast<int>(resampled.size()),
                                      in, kSourceSampleRate);
    // Queues the resampler's own count, which on a given call can differ from 48000.
    if (converted < 0 ||
        av_audio_fifo_write(state.fifo.get(), reinterpret_cast<void**>(out), converted) <
            converted ||
        !EncodeAudio(false)) {
        state.failed = true;
        return false;
    }
    return true;
}

bool CMp4Writer::Close() {
    if (!state_)
        return false;
    State& state = *state_;
    // A failed file is not flushed. Video flush, audio flush and trailer each run only if the step
    // before succeeded.
    bool ok = !state.failed && EncodeVideo(true);
    if (ok && state.audio)
        ok = EncodeAudio(true);
    ok = ok && av_write_trailer(state.format.get()) >= 0;
    state_.reset(); // closes the file
    std::error_code error;
    if (ok) {
        // The rename comes only after the reset above has closed the file.
        std::filesystem::rename(temporary_, final_, error);
        ok = !error;
    }
    if (!ok)
        std::filesystem::remove(temporary_, error);
    // Cleared so that a later Discard or the destructor leaves the path alone.
    temporary_.clear();
    return ok;
}

void CMp4Writer::Discard() {
    // Frees the encoders and closes the file without a trailer, then deletes the unfinished
    // temporary file.
    state_.reset();
    if (!temporary_.empty()) {
        std::error_code error;
        std::filesystem::remove(temporary_, error);
        temporary_.clear();
    }
}

} // namespace trevix
