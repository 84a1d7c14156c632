/*
 * COutputFile writes into a hidden temporary file beside the target and makes it visible only
 * through Commit, which renames it over the final path. Open creates the temporary file. Write,
 * WriteZeros and AppendFrom append to it and grow size_, and WriteAt patches bytes inside that
 * size. Commit or Discard ends the cycle, and the destructor discards. Any failure sets failed_
 * and keeps the first errno in error_. After that, each write returns false and Commit removes the
 * temporary file.
 */
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace trevix {

namespace {

// Writes all bytes at offset (or at the current end when offset is negative), through short
// writes and interrupted calls.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    // Loops until every byte is written. For example, 10000 bytes written as 4096 advance data,
    // and the offset too when one is given, leaving 5904 for the next round.
    while (size > 0) {
        const ssize_t written =
            offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero-byte write with bytes still left would otherwise loop forever, so it counts as a
        // failure.
        if (written == 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        if (offset >= 0)
            offset += written;
    }
    return true;
}

} // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& finalPath) {
    // The atomic counter keeps names distinct across calls and threads in one process, and the pid
    // keeps them distinct across processes.
    static std::atomic<unsigned> counter{0};
    return finalPath.parent_path() /
           ("." + finalPath.filename().string() + "." + std::to_string(::getpid()) + "." +
            std::to_string(counter.fetch_add(1)) + ".part");
}

COutputFile::~COutputFile() {
    // Commit clears temporary_, so a committed file survives destruction; anything else is
    // removed.
    Discard();
}

bool COutputFile::Open(const std::filesystem::path& finalPath) {
    // A reused object first drops any earlier temporary file.
    Discard();
    final_ = finalPath;
    // A hidden name of its own per attempt, created only when no file has it (the user's files
    // are never touched), with the permissions any new file gets.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path name = TemporaryPathFor(finalPath);
        // With O_EXCL, a name that already exists fails with EEXIST and the loop tries the next
        // counter value. The mode 0666 is reduced by the umask.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = name;
            size_ = 0;
            failed_ = false;
            error_ = 0;
            // Resets per-file state, including re-enabling the kernel copy path.
            kernelCopy_ = true;
            return true;
        }
        if (errno != EEXIST) {
            error_ = errno;
            return false;
        }
    }
    // Sixteen name collisions in a row report EEXIST.
    error_ = EEXIST;
    return false;
}

bool COutputFile::Write(std::span<const std::uint8_t> bytes) {
    // Failure is sticky: once failed, no further bytes reach the file.
    if (fd_ < 0 || failed_)
        return false;
    if (!WriteFully(fd_, bytes.data(), bytes.size(), -1)) {
        Fail();
        return false;
    }
    // Only appends grow size_, and WriteAt never does.
    size_ += bytes.size();
    return true;
}

bool COutputFile::WriteZeros(std::size_t count) {
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    while (count > 0) {
        // Writes zeros in chunks of 4096 bytes, so a count of 10000 becomes 4096, 4096 and 1808.
        const std::size_t chunk = std::min(count, kZeros.size());
        if (!Write(std::span(kZeros).first(chunk)))
            return false;
        count -= chunk;
    }
    return true;
}

std::int64_t COutputFile::AppendFrom(int sourceFd, std::uint64_t maxBytes) {
    if (fd_ < 0 || failed_)
        return -1;
    // Each call moves at most 1 GiB, so callers loop until 0 is returned.
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, 1u << 30));
    if (kernelCopy_) {
        // Null offsets make both file positions advance, matching the append position used by
        // Write.
        const ssize_t copied = ::copy_file_range(sourceFd, nullptr, fd_, nullptr, wanted, 0);
        if (copied >= 0) {
            size_ += static_cast<std::uint64_t>(copied);
            return copied;
        }
        // Files on different kinds of file system, or a file system that cannot: copy by hand.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            Fail();
            return -1;
        }
        // After the first unsupported attempt, every later call for this file copies by hand.
        kernelCopy_ = false;
    }
    std::array<std::uint8_t, 1u << 16> buffer;
    // The manual path moves at most 64 KiB per call, so a short count does not mean the source has
    // ended.
    const std::size_t chunk = std::min(wanted, buffer.size());
    ssize_t got = 0;
    do
        got = ::read(sourceFd, buffer.data(), chunk);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        Fail();
        return -1;
    }
    // A read returning 0 appends an empty span and returns 0 to signal the end of the source.
    if (!Write(std::span(buffer).first(static_cast<std::size_t>(got))))
        return -1;
    return got;
}

bool COutputFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || failed_)
        return false;
    // Only bytes already appended may be overwritten. With size_ 100, writing 8 bytes at offset 96
    // reaches 104 and fails the file.
    if (offset + bytes.size() > size_ ||
        !WriteFully(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset))) {
        Fail();
        return false;
    }
    return true;
}

bool COutputFile::Commit(bool durable) {
    if (fd_ < 0)
        return false;
    // A file replaced keeps its permission bits.
    struct stat old {};
    // Mode bits are copied only when the final file exists; a new file keeps the mode Open gave
    // it.
    if (!failed_ && ::stat(final_.c_str(), &old) == 0 && ::fchmod(fd_, old.st_mode & 07777) != 0)
        Fail();
    if (durable && !failed_ && ::fsync(fd_) != 0)
        Fail();
    // An error reported by close fails the file even when durable is false.
    if (::close(fd_) != 0 && !failed_)
        Fail();
    fd_ = -1;
    // The temporary file sits in the same folder as the target, so the rename replaces the target
    // in one step.
    if (!failed_ && std::rename(temporary_.c_str(), final_.c_str()) != 0)
        Fail();
    const bool ok = !failed_;
    if (!ok) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    if (!durable)
        return true;
    // Makes the rename itself durable; a failure here no longer affects the content.
    const std::filesystem::path folder =
        final_.parent_path().empty() ? std::filesystem::path(".") : final_.parent_path();
    // Errors from opening or syncing the folder are ignored; the content has already been renamed.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

void COutputFile::Discard() {
    Close();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void COutputFile::Fail() {
    // Only the first failure's errno is kept, because later calls may overwrite errno.
    if (!failed_)
        error_ = errno;
    failed_ = true;
}

void COutputFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace trevix
