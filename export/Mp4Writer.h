// Writes an MP4 file for sharing: H.264 pictures and AAC sound, with the index at the front so
// that the file starts playing in a web browser or on a phone while it loads. Pictures come in
// as BGR (three bytes per pixel, top row first), sound as seconds of 8 kHz 16-bit mono samples.
// The file is written under a temporary name and takes its own name only on a successful Close.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace trevix {

class CMp4Writer {
public:
    CMp4Writer();
    ~CMp4Writer();
    CMp4Writer(const CMp4Writer&) = delete;
    CMp4Writer& operator=(const CMp4Writer&) = delete;

    // quality 10-100 (100 finest). False when the encoders or the file cannot be made.
    bool Open(const std::filesystem::path& path, int width, int height, int fps, int quality,
              bool hasAudio);
    // One picture of the size given to Open.
    bool WriteVideoFrame(std::span<const std::uint8_t> bgr, int width, int height);
    // One second of sound (8000 samples; fewer are padded with silence).
    bool WriteAudioSecond(std::span<const std::int16_t> samples);
    // Drains the encoders, finishes the file and gives it its name; false, and no file, when
    // anything failed.
    bool Close();
    void Discard();

    int VideoFrames() const { return videoFrames_; }

private:
    struct State;
    bool EncodeVideo(bool flush);
    bool EncodeAudio(bool flush);

    std::unique_ptr<State> state_;
    std::filesystem::path final_;
    std::filesystem::path temporary_;
    int videoFrames_ = 0;
};

} // namespace trevix
