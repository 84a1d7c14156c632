// Helpers of the codec tests: synthetic pictures, picture comparison, frame headers, a trace
// listener, and running ffmpeg as a second decoder.
#pragma once

#include "codec/PictureBlock.h"
#include "platform/TraceLog.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace trevix::test {

using Bytes = std::vector<std::uint8_t>;

// A smooth BGR picture with a few edges that moves with frame, so predicted pictures have
// something to predict.
inline Bytes SyntheticPicture(int width, int height, int frame = 0) {
    // Three bytes per pixel, in B, G, R order.
    Bytes pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // The blue ramp and the checkerboard move 4 pixels to the right per frame.
            const int shifted = x + frame * 4;
            // The ramp is scaled over width + 64, so at frame 0 the blue value stays below 255.
            // For example, at width 360 and x = 359, 359 * 255 / 424 = 215. Larger shifts can wrap
            // around through % 256, which gives an edge.
            p[0] = static_cast<std::uint8_t>(shifted * 255 / (width + 64) % 256);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            // A checkerboard of 40-pixel squares in red, 200 or 60, gives the edges.
            const bool box = (shifted / 40 + y / 40) % 2 == 0;
            p[2] = static_cast<std::uint8_t>(box ? 200 : 60);
        }
    return pixels;
}

// PSNR over all bytes, in dB. Mismatched sizes or empty input give 0, which fails every "greater
// than" check. Identical input gives 99. If every byte is off by 1, sum equals n and the result is
// 10 * log10(65025), about 48.1.
inline double Psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (sum == 0.0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

// Row y goes to row height - 1 - y, each row copied as a whole. pixels must hold at least height
// rows of width * 3 bytes.
inline Bytes FlipVertically(std::span<const std::uint8_t> pixels, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    Bytes out(pixels.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<std::size_t>(height - 1 - y) * stride], &pixels[y * stride],
                    stride);
    return out;
}

// Swaps pixels within each row and keeps each pixel's three bytes in order, so the colours are
// unchanged.
inline Bytes Mirror(std::span<const std::uint8_t> pixels, int width, int height) {
    Bytes out(pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                out[(static_cast<std::size_t>(y) * width + (width - 1 - x)) * 3 + k] =
                    pixels[(static_cast<std::size_t>(y) * width + x) * 3 + k];
    return out;
}

// A frame header with a time, a position and the size code.
inline Bytes FrameHeader(std::uint8_t sizeCode, std::uint8_t second = 7) {
    // Bytes the code does not set stay zero.
    Bytes header(kFrameHeaderSize, 0);
    header[0] = 24; // 2024
    header[1] = 5;
    header[2] = 17;
    header[3] = 13;
    header[4] = 45;
    header[5] = second;
    header[13] = 1;
    // The size code is the one field the decoder tests vary; it tells the decoder what picture
    // size the block claims.
    header[kSizeCodeOffset] = sizeCode;
    const double latitude = 3530.1234;
    // The double's bytes are copied in host byte order into bytes 22 to 29.
    std::memcpy(&header[22], &latitude, sizeof latitude);
    header[52] = 2;
    return header;
}

// Tries the six codes in this order and returns the first whose size matches exactly. A size no
// listed code gives falls back to 4.
inline std::uint8_t SizeCodeFor(int width, int height) {
    for (const std::uint8_t code : {2, 3, 4, 0x82, 0x83, 0x84})
        if (PictureSizeFromCode(code) == PictureSize{width, height})
            return code;
    return 4;
}

// An owned copy, so the result outlives the span's source, for example a decoder's buffer.
inline Bytes Vector(std::span<const std::uint8_t> bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

// Receives the trace lines sent while it lives (its own runtime folder).
class TraceCapture {
public:
    // Points XDG_RUNTIME_DIR at a fresh temporary folder before asking trace::SocketPath for the
    // socket path, so the socket is bound inside that folder, and the old value is kept for the
    // destructor. The 200 ms receive timeout lets the recv loop in Messages end once no more lines
    // arrive.
    TraceCapture() {
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        if (previous != nullptr)
            previous_ = previous;
        hadPrevious_ = previous != nullptr;
        ::setenv("XDG_RUNTIME_DIR", dir_.Str().c_str(), 1);
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = trace::SocketPath();
        // The address is zero-initialised and at most size - 1 bytes are copied, so sun_path
        // always ends with a zero byte.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const timeval timeout{0, 200000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    // Closes the socket and puts XDG_RUNTIME_DIR back as it was, or removes it if it was unset.
    ~TraceCapture() {
        ::close(fd_);
        if (hadPrevious_)
            ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Not copyable, since each object owns the socket and the saved environment value.
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Every message received so far.
    std::vector<std::string> Messages() {
        // Reads records until recv times out or fails, and adds each one's message to messages_.
        // Each call therefore returns everything received so far, and waits about 200 ms when
        // nothing new arrives.
        trace::Record record{};
        while (::recv(fd_, record.data(), record.size(), 0) > 0)
            messages_.push_back(trace::DecodeRecord(record).message);
        return messages_;
    }
    bool Has(const std::string& message) {
        const auto all = Messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }

private:
    TempDir dir_;
    int fd_ = -1;
    std::string previous_;
    bool hadPrevious_ = false;
    std::vector<std::string> messages_;
};

// True when running ffmpeg -version through the shell exits with status 0.
inline bool HaveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// Decodes input with ffmpeg (given input format options) to raw BGR frames.
inline std::optional<Bytes> FfmpegToBgr(const std::string& inputOptions,
                                        const std::filesystem::path& input,
                                        const std::filesystem::path& output) {
    // The paths are in single quotes for the shell; inputOptions is inserted as it is. -fps_mode
    // passthrough keeps one output frame per decoded picture.
    const std::string command = "ffmpeg -v error -y " + inputOptions + " -i '" + input.string() +
                                "' -fps_mode passthrough -f rawvideo -pix_fmt bgr24 '" +
                                output.string() + "'";
    // A nonzero exit status from the shell or ffmpeg gives nullopt, and the output file is not
    // read.
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    const std::string raw = ReadFile(output);
    return Bytes(raw.begin(), raw.end());
}

} // namespace trevix::test
