/*
 * Copies a backup plan into a backup folder and checks the copies. RunBackup makes the folder
 * tree, copies the settings files, then sends each plan item through CopyOneFile. When
 * verification is asked for, it hashes each source and each copy with HashFileContents, which
 * feeds file pieces through FastHash. One atomic cancel flag is polled between files, between copy
 * pieces and between hash reads. Copies that fail verification are deleted and moved from the
 * copied count to the failed list.
 */
#include "card/BackupCopy.h"

#include "platform/CardPath.h"
#include "platform/OutputFile.h"
#include "platform/TraceLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>

namespace trevix {
namespace {

namespace fs = std::filesystem;

// Large files are copied in pieces, so that a cancel is seen within one piece.
constexpr std::uint64_t kCopyPiece = 16u << 20;
constexpr std::size_t kHashBuffer = 1u << 20;

// Owns a read-only descriptor and closes it when destroyed. A failed open leaves -1, which IsOpen
// reports, and copying is forbidden so that the descriptor is closed only once.
class FileDescriptor {
public:
    explicit FileDescriptor(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// Four independent multiply-rotate lanes over 8-byte words: several GB/s, and any changed,
// moved or missing byte changes the result.
class FastHash {
public:
    // Data is gathered into 32-byte blocks, and each full block is mixed at once. For example, 40
    // bytes mix one block and leave 8 pending for the next Update or Final; length_ counts every
    // byte, whatever the split.
    void Update(const std::uint8_t* data, std::size_t size) {
        length_ += size;
        while (size > 0) {
            const std::size_t take = std::min(size, kBlock - pending_);
            std::memcpy(block_.data() + pending_, data, take);
            pending_ += take;
            data += take;
            size -= take;
            if (pending_ == kBlock) {
                MixBlock(block_.data());
                pending_ = 0;
            }
        }
    }
    std::uint64_t Final() {
        // The partial block is zero-padded and always mixed, even when empty. Since padding alone
        // would make "ab" and "ab\0" alike, the total length seeds the result. Final changes
        // lanes_, so it is called once per hash.
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(pending_), block_.end(), 0);
        MixBlock(block_.data());
        std::uint64_t result = length_ * kPrime1;
        for (const std::uint64_t lane : lanes_)
            result = std::rotl(result ^ lane, 27) * kPrime2 + kPrime1;
        result ^= result >> 33;
        return result * kPrime2;
    }

private:
    static constexpr std::size_t kBlock = 32;
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

    void MixBlock(const std::uint8_t* block) {
        for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
            std::uint64_t word;
            std::memcpy(&word, block + lane * 8, 8);
            // Each lane takes its own 8 bytes of the block: lane 0 gets bytes 0–7, lane 1 gets
            // bytes 8–15, and so on.
            lanes_[lane] = std::rotl(lanes_[lane] + word * kPrime2, 31) * kPrime1;
        }
    }

    std::array<std::uint64_t, 4> lanes_{kPrime1, kPrime2, ~kPrime1, ~kPrime2};
    std::array<std::uint8_t, kBlock> block_{};
    std::size_t pending_ = 0;
    std::uint64_t length_ = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum class CopyResult { Copied, Failed, Cancelled };

// One file to its final name through a temporary one.
CopyResult CopyOneFile(const fs::path& source, const fs::path& destination,
                       const std::atomic<bool>& cancel) {
    // A source that cannot be opened, cannot be examined or is not a regular file fails before any
    // destination is made.
    const FileDescriptor input(source);
    struct stat info {};
    if (!input.IsOpen() || ::fstat(input.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return CopyResult::Failed;
    ::posix_fadvise(input.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::error_code error;
    // Errors here are ignored; a missing parent folder then shows up as a failed Open.
    fs::create_directories(destination.parent_path(), error);
    COutputFile output;
    if (!output.Open(destination))
        return CopyResult::Failed;
    for (;;) {
        if (cancel.load())
            return CopyResult::Cancelled; // the temporary file goes with output
        // Each call covers at most one 16 MiB piece, so a cancel is noticed between pieces. A
        // negative count fails the copy and zero ends the loop.
        const std::int64_t appended = output.AppendFrom(input.Get(), kCopyPiece);
        if (appended < 0)
            return CopyResult::Failed;
        if (appended == 0)
            break;
    }
    // A source that shrank or grew while it was read is no faithful copy.
    struct stat after {};
    if (::fstat(input.Get(), &after) != 0 ||
        static_cast<std::uint64_t>(after.st_size) != output.Size())
        return CopyResult::Failed;
    return output.Commit(false) ? CopyResult::Copied : CopyResult::Failed;
}

void CopySettingsFiles(std::string_view root, const fs::path& target) {
    // This flag is never set, so settings copies cannot be cancelled.
    const std::atomic<bool> never{false};
    for (const std::string& name : BackupSettingsFiles()) {
        const std::optional<std::string> source = ResolveCardPath(root, "config/" + name);
        // Settings files that do not resolve on the card are skipped silently. A failed copy is
        // only traced and never reaches the outcome.
        if (source && CopyOneFile(*source, target / "config" / name, never) != CopyResult::Copied)
            TRACE("Copy Failed : %s", source->c_str());
    }
}

} // namespace

std::optional<std::uint64_t> HashFileContents(const fs::path& path, bool dropCache,
                                              const std::atomic<bool>* cancel) {
    const FileDescriptor input(path);
    if (!input.IsOpen())
        return std::nullopt;
    // Dropping cached pages first makes the read come from the device, so verification sees what
    // was written.
    if (dropCache)
        ::posix_fadvise(input.Get(), 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(input.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto buffer = std::make_unique<std::uint8_t[]>(kHashBuffer);
    FastHash hash;
    for (;;) {
        if (cancel != nullptr && cancel->load())
            return std::nullopt;
        const ssize_t got = ::read(input.Get(), buffer.get(), kHashBuffer);
        // A read interrupted by a signal is retried; any other error leaves the hash empty.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.Update(buffer.get(), static_cast<std::size_t>(got));
    }
    // An empty file still gets a hash: one all-zero block mixed with length 0.
    return hash.Final();
}

BackupOutcome RunBackup(const BackupPlan& plan, std::string_view root, const fs::path& target,
                        const BackupOptions& options, IBackupProgress* progress,
                        const std::atomic<bool>& cancel) {
    BackupOutcome outcome;
    // planned is fixed before anything runs, so Whole compares the final copied count against the
    // whole plan.
    outcome.planned = static_cast<int>(plan.items.size());
    for (const std::string& folder : BackupTreeFolders()) {
        std::error_code error;
        fs::create_directories(folder.empty() ? target : target / folder, error);
    }
    if (options.settingsFiles)
        CopySettingsFiles(root, target);

    const auto copyStart = std::chrono::steady_clock::now();
    if (progress != nullptr)
        progress->OnPhase(BackupPhase::Copy, outcome.planned);
    // These are pointers into plan.items, valid for this call, and only these items are verified.
    std::vector<const BackupItem*> copied;
    int done = 0;
    for (const BackupItem& item : plan.items) {
        if (cancel.load()) {
            outcome.cancelled = true;
            break;
        }
        const CopyResult result = CopyOneFile(item.source, target / item.relative, cancel);
        // A cancelled copy counts neither as copied nor as failed and gets no progress step.
        if (result == CopyResult::Cancelled) {
            outcome.cancelled = true;
            break;
        }
        if (result == CopyResult::Copied) {
            ++outcome.copied;
            outcome.bytes += item.bytes;
            copied.push_back(&item);
        } else {
            TRACE("Copy Failed : %s", item.source.c_str());
            outcome.failed.push_back(item.source);
        }
        if (progress != nullptr)
            progress->OnStep(++done);
    }
    outcome.copySeconds = SecondsSince(copyStart);
    // Without verify, or after a cancel, copied and bytes stay as the copy phase left them, and
    // verifySeconds stays 0.
    if (!options.verify || outcome.cancelled)
        return outcome;

    const auto verifyStart = std::chrono::steady_clock::now();
    if (progress != nullptr)
        progress->OnPhase(BackupPhase::Verify, static_cast<int>(copied.size()));
    done = 0;
    for (const BackupItem* item : copied) {
        const fs::path copy = target / item->relative;
        // The source is read through the cache; the copy is read with its cached pages dropped.
        const std::optional<std::uint64_t> original =
            HashFileContents(item->source, false, &cancel);
        const std::optional<std::uint64_t> written = HashFileContents(copy, true, &cancel);
        // This is checked after both hashes, so a hash emptied by a cancel is not taken for a
        // mismatch.
        if (cancel.load()) {
            outcome.cancelled = true;
            break;
        }
        // An unreadable side counts as a mismatch, just as a differing hash does.
        if (original && written && *original == *written) {
            ++outcome.verified;
        } else {
            // A copy that differs from its source must not stay looking whole.
            TRACE("Verify Failed : %s", item->source.c_str());
            std::error_code error;
            fs::remove(copy, error);
            outcome.failed.push_back(item->source);
            // The totals are taken back so that they count only copies that matched.
            --outcome.copied;
            outcome.bytes -= item->bytes;
        }
        if (progress != nullptr)
            progress->OnStep(++done);
    }
    outcome.verifySeconds = SecondsSince(verifyStart);
    return outcome;
}

} // namespace trevix
