/*
 * Plays a memo sound file through the sound player. Play checks the file's two-byte marker and
 * hands the open file to FileSource. On its refill thread the player then calls FillBuffer, which
 * reads up to a second of A-law bytes, decodes them and writes the samples until the file runs
 * out.
 */
#include "codec/G711FilePlay.h"

#include "platform/MappedFile.h"
#include "platform/TraceLog.h"

#include <cstring>

#include <unistd.h>

namespace trevix {

CG711FilePlay::CG711FilePlay() : player_("Trevix Memo Sound") {}

CG711FilePlay::~CG711FilePlay() {
    Stop();
}

bool CG711FilePlay::Play(const std::filesystem::path& path) {
    Stop();
    const int fd = OpenRegularFileForReading(path.string());
    // fdopen takes over the descriptor only when it succeeds; otherwise it is closed here by hand.
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (file == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // The source owns the file from here on, so each failure below closes it through
    // Reset(nullptr).
    source_.Reset(file);
    std::array<unsigned char, 2> marker{};
    if (std::fread(marker.data(), 1, marker.size(), file) != marker.size() || marker[0] != 0xFF ||
        marker[1] != 0xD8) {
        source_.Reset(nullptr);
        return false;
    }
    if (!player_.Open({8000, 1, kG711SamplesPerSecond * 2}, source_)) {
        source_.Reset(nullptr);
        return false;
    }
    // A very short file may have played out already; the opening itself decides the result.
    player_.Restart();
    return true;
}

void CG711FilePlay::Stop() {
    // Nothing to do when the player is closed, which keeps Stop idempotent and out of the trace.
    if (!player_.IsOpen())
        return;
    // The player closes first, ending the refill calls, before the file they read from is closed.
    player_.Close();
    source_.Reset(nullptr);
    TRACE("G711 File Play STOP.");
}

void CG711FilePlay::FileSource::Reset(std::FILE* file) {
    file_.reset(file);
}

pulse::Fill CG711FilePlay::FileSource::FillBuffer(pulse::FillStage, const pulse::PcmFormat&,
                                                  std::span<std::byte> buffer,
                                                  std::chrono::microseconds) {
    if (!file_)
        return pulse::Fill::End();
    readBuffer_.fill(0);
    const std::size_t read = std::fread(readBuffer_.data(), 1, readBuffer_.size(), file_.get());
    if (read == 0) {
        // Dropping the file at its end makes every later call end at once as well.
        file_.reset();
        return pulse::Fill::End();
    }
    // Only the bytes read are played: a short last read ends the sound where the file ends.
    const auto samples = decoder_.DecodeALaw(std::span(readBuffer_.data(), read));
    const std::size_t bytes = std::min(samples.size_bytes(), buffer.size());
    std::memcpy(buffer.data(), samples.data(), bytes);
    return pulse::Fill::Write(bytes);
}

} // namespace trevix
