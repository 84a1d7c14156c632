/*
 * Creates a temporary file beside the target with O_EXCL and writes to it through the raw
 * descriptor. On Commit it syncs, closes and renames that file over the target. The first errno is
 * kept in error_, and failed_ then blocks further writes and commits. Any path that ends without a
 * commit unlinks the temporary file.
 */
#include "export/PendingFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace trevix {
namespace {

// ".NAME.part-PID-N" in the target's folder: hidden, and never ending in the target's extension.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target, unsigned attempt) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = "." + target.filename().string() + ".part-" + std::to_string(::getpid()) +
                       "-" + std::to_string(attempt) + "-" + std::to_string(random() % 1000000);
    return target.parent_path() / name;
}

} // namespace

CPendingFile::CPendingFile(std::filesystem::path target) : target_(std::move(target)) {
    // Up to 16 names are tried. Only EEXIST, a name already taken, moves on to the next name; any
    // other error stops at once.
    for (unsigned attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryBeside(target_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        error_ = errno;
        failed_ = true;
        temporary_.clear(); // none was created: nothing to remove later
    }
}

CPendingFile::~CPendingFile() {
    if (!committed_)
        Discard();
}

void CPendingFile::Fail(int error) {
    // Keeps the first error, so a later close or rename failure does not overwrite, say, ENOSPC
    // from a write.
    if (!failed_)
        error_ = error;
    failed_ = true;
}

bool CPendingFile::Write(std::string_view bytes) {
    if (!Ok())
        return false;
    while (!bytes.empty()) {
        // write may accept only part of the bytes, so the loop repeats until the view is empty.
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool CPendingFile::Commit() {
    if (!Ok())
        return false;
    // A full disk may only show at the flush or the close.
    if (::fsync(fd_) != 0)
        Fail(errno);
    if (::close(fd_) != 0)
        Fail(errno);
    fd_ = -1;
    if (!failed_ && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(errno);
    if (failed_) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    committed_ = true;
    return true;
}

void CPendingFile::Discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    // Marks the file failed so that later Write and Commit calls return false.
    failed_ = true;
}

} // namespace trevix
