/*
 * Opens card files without ever waiting on the open, accepts only regular files, and serves reads
 * from copies of their bytes; on top of that it runs the short checks that decide whether a file
 * is kept, skipped or deleted. Open and OpenIn hand the descriptor to Accept, which settles the
 * file's type and possibly its size. ReadAt then picks the whole-file copy, the head or tail
 * window, or a direct read, and Fill reads each copy once. The checks run ReadForCheck (length,
 * then first byte) and map its reading to a result, deleting a too-short file. Close resets every
 * copy, so a reused CardFile starts fresh.
 */
#include "catalogue/CardFileCheck.h"

#include "platform/CardPath.h"
#include "platform/TraceLog.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevix {

CardFile::~CardFile() {
    Close();
}

namespace {

// O_NONBLOCK keeps an open of a FIFO from waiting for a writer; regular files ignore it.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

} // namespace

bool CardFile::Open(const std::string& path) {
    // Close first, so a reused object drops the previous descriptor, its size and every copy
    // before the new file's bytes can be mixed in.
    Close();
    return Accept(::open(path.c_str(), kOpenFlags), Listed::Unknown);
}

bool CardFile::OpenIn(int folderFd, const std::string& name, Listed listed) {
    Close();
    return Accept(::openat(folderFd, name.c_str(), kOpenFlags), listed);
}

// Takes ownership of fd. Unknown asks fstat for type and size at once, Regular only finds its end,
// and RegularUnsized trusts the listing and defers the size until Size or IsShorterThan needs it.
bool CardFile::Accept(int fd, Listed listed) {
    fd_ = fd;
    if (fd_ < 0)
        return false;
    bool regular = true;
    switch (listed) {
    case Listed::Unknown: {
        struct stat info {};
        // A failed fstat, a non-regular type or a negative size all refuse the file; size_ is then
        // 0 until Close resets it.
        regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
        size_ = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
        sizeKnown_ = true;
        break;
    }
    case Listed::Regular:
        // A FIFO or the like put in place of the listed file since has no end to find.
        regular = LearnSize();
        break;
    case Listed::RegularUnsized:
        break;
    }
    if (!regular)
        Close();
    return regular;
}

bool CardFile::LearnSize() const {
    // On a pipe or similar lseek fails, so the size stays 0 but counts as known. Moving the
    // position is harmless, because every read uses pread at an explicit offset.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    size_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    sizeKnown_ = true;
    return end >= 0;
}

void CardFile::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    sizeKnown_ = false;
    size_ = 0;
    // The limit goes back to the default, so a caller must call CopyWhole again after each open.
    wholeLimit_ = kWholeFileBytes;
    whole_.read = false;
    head_.read = false;
    tail_.read = false;
    large_.reset();
    largeSize_ = 0;
}

std::uint64_t CardFile::Size() const {
    // Only RegularUnsized files reach here unsized; a failed LearnSize leaves the size at 0.
    if (!sizeKnown_ && fd_ >= 0)
        LearnSize();
    return size_;
}

bool CardFile::IsShorterThan(std::uint64_t bytes) {
    if (fd_ < 0)
        return false;
    if (!sizeKnown_) {
        // The first bytes are read anyway; when they reach far enough the size is not needed.
        if (bytes <= kWindowBytes &&
            Fill(head_, std::span(bytes_).first(kWindowBytes), 0).length >= bytes)
            return false;
        if (!LearnSize()) {
            // No end to find means the file is not a regular file; closing it lets ReadForCheck
            // see IsOpen false.
            Close();
            return false;
        }
    }
    return size_ < bytes;
}

std::span<std::uint8_t> CardFile::WholeStore() const {
    const auto size = static_cast<std::size_t>(size_);
    // Files up to 8192 bytes fit in bytes_. A larger one, possible only after CopyWhole raised the
    // limit, gets a heap buffer of exactly its size, allocated again only when that size changes.
    if (size <= kWholeFileBytes)
        return std::span(bytes_).first(size);
    if (largeSize_ != size) {
        large_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        largeSize_ = size;
    }
    return {large_.get(), size};
}

std::span<const std::uint8_t> CardFile::Whole() const {
    // A whole copy that read fewer bytes than the size (the file shrank, or a read failed) is not
    // offered as the whole file.
    if (!whole_.read || whole_.length != size_)
        return {};
    return std::span<const std::uint8_t>(WholeStore()).first(whole_.length);
}

std::size_t CardFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (fd_ < 0 || out.empty())
        return 0;
    // Whole unless a window was read before (when the size was not known yet).
    if (whole_.read || (!head_.read && !tail_.read && Size() <= wholeLimit_)) {
        const std::span<std::uint8_t> store = WholeStore();
        return ReadFromCopy(Fill(whole_, store, 0), store, offset, out);
    }
    if (out.size() <= kWindowBytes) {
        const std::span<std::uint8_t> head = std::span(bytes_).first(kWindowBytes);
        const std::span<std::uint8_t> tail = std::span(bytes_).subspan(kWindowBytes, kWindowBytes);
        if (offset <= kWindowBytes - out.size())
            return ReadFromCopy(Fill(head_, head, 0), head, offset, out);
        // A file of at most 256 bytes is already wholly in the head window; the test also keeps
        // size_ - kWindowBytes from wrapping.
        if (Size() > kWindowBytes) {
            const std::uint64_t tailStart = size_ - kWindowBytes;
            if (offset >= tailStart && offset - tailStart <= kWindowBytes - out.size())
                return ReadFromCopy(Fill(tail_, tail, tailStart), tail, offset, out);
        }
    }
    return ReadFromFile(offset, out);
}

const CardFile::Copy& CardFile::Fill(Copy& copy, std::span<std::uint8_t> store,
                                     std::uint64_t start) const {
    // Each copy is filled once at its first start: 0 for the whole copy and the head, and size -
    // 256 for the tail. Later calls return the same copy even if a different start is passed.
    if (!copy.read) {
        copy.start = start;
        copy.length = ReadFromFile(start, store);
        copy.read = true;
    }
    return copy;
}

std::size_t CardFile::ReadFromCopy(const Copy& copy, std::span<const std::uint8_t> store,
                                   std::uint64_t offset, std::span<std::uint8_t> out) {
    // A copy read short ends where the file (or its readable part) ended.
    if (offset < copy.start || offset - copy.start >= copy.length)
        return 0;
    const auto at = static_cast<std::size_t>(offset - copy.start);
    // Can give fewer bytes than asked when the copy ends first, which callers see as the file's
    // end.
    const std::size_t count = std::min(out.size(), copy.length - at);
    std::memcpy(out.data(), store.data() + at, count);
    return count;
}

std::size_t CardFile::ReadFromFile(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // pread takes a signed off_t, so larger offsets cannot be expressed and read nothing.
    if (offset > static_cast<std::uint64_t>(INT64_MAX))
        return 0;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        // An interrupted read is retried. End of file (0) or an error stops the loop, and the
        // bytes read so far are still returned.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
        // A short read that reached the file's known size is its end; asking again would only
        // hear so.
        if (done < out.size() && sizeKnown_ && offset + done >= size_)
            break;
    }
    return done;
}

namespace {

bool ReadsFirstByte(const CardFile& file) {
    std::array<std::uint8_t, 1> byte{};
    // Goes through ReadAt, so this one byte fills the whole copy or the head window, and later
    // reads of the first bytes need no further call.
    return file.ReadAt(0, byte) == 1;
}

} // namespace

bool DeleteCardFile(const std::string& path) {
    if (std::remove(path.c_str()) == 0)
        return true;
    TRACE("Fail to delete %s", path.c_str());
    return false;
}

CheckReading ReadForCheck(CardFile& file, std::uint64_t minBytes) {
    // IsShorterThan may close a file that turns out not to be regular, so IsOpen is checked again
    // after it. A too-short file is closed before FinishCheck deletes it.
    if (!file.IsOpen())
        return CheckReading::Unopened;
    const bool tooShort = file.IsShorterThan(minBytes);
    if (!file.IsOpen()) // not a regular file after all
        return CheckReading::Unopened;
    if (tooShort) {
        file.Close();
        return CheckReading::TooShort;
    }
    return ReadsFirstByte(file) ? CheckReading::Readable : CheckReading::Unreadable;
}

namespace {

// The end shared by both checks; whenUnopened is the result for a file that could not be opened.
FileCheck FinishCheck(CheckReading reading, FileCheck whenUnopened, const std::string& path) {
    // The Readable case leaves the switch and passes.
    switch (reading) {
    case CheckReading::Unopened:
        return whenUnopened;
    case CheckReading::TooShort:
        return DeleteCardFile(path) ? FileCheck::Deleted : FileCheck::TooShortKept;
    case CheckReading::Unreadable:
        return FileCheck::Failed;
    case CheckReading::Readable:
        break;
    }
    return FileCheck::Passed;
}

// The same for name in folder, whose path is made only for a removal.
FileCheck FinishCheckIn(CheckReading reading, FileCheck whenUnopened, std::string_view folder,
                        std::string_view name) {
    // The path is joined only when a deletion can happen; FinishCheck reads it in no other case.
    return FinishCheck(reading, whenUnopened,
                       reading == CheckReading::TooShort ? JoinCardPath(folder, name) : "");
}

} // namespace

FileCheck FinishDataCheck(CheckReading reading, std::string_view folder, std::string_view name) {
    // The data and index finishes differ only in the result for an unopened file: Failed for data,
    // Passed for an index.
    return FinishCheckIn(reading, FileCheck::Failed, folder, name);
}

FileCheck FinishIndexCheck(CheckReading reading, std::string_view folder, std::string_view name) {
    return FinishCheckIn(reading, FileCheck::Passed, folder, name);
}

// The caller's file stays open after a pass, with its first bytes cached for later reads.
FileCheck CheckDataFile(CardFile& file, std::string_view folder, std::string_view name) {
    return FinishDataCheck(ReadForCheck(file, kMinDataFileBytes), folder, name);
}

FileCheck CheckDataFile(const std::string& path) {
    // Opened by path, so its type and size come from fstat, and the file closes when this function
    // returns.
    CardFile file(path);
    return FinishCheck(ReadForCheck(file, kMinDataFileBytes), FileCheck::Failed, path);
}

FileCheck CheckIndexFile(const std::string& path) {
    CardFile file(path);
    return FinishCheck(ReadForCheck(file, kMinIndexFileBytes), FileCheck::Passed, path);
}

bool IsRecorderMediaPath(std::string_view path) {
    // The file's own extension only: a folder or a name that merely holds ".add" (such as
    // "backup.address/config/version.ini" or "readme.vdx.txt") is not a recording.
    return std::ranges::any_of(
        std::array<std::string_view, 4>{".vdd", ".vdx", ".add", ".adx"},
        [path](std::string_view extension) { return EndsWithNoCase(NameOfPath(path), extension); });
}

CrashCheck CheckCrashedFile(const std::string& path) {
    CardFile file(path);
    if (!file.IsOpen())
        return CrashCheck::Damaged;
    // Size is known here, since a path open always asks fstat.
    if (file.Size() >= kMinIndexFileBytes)
        return ReadsFirstByte(file) ? CrashCheck::Readable : CrashCheck::Damaged;
    // Closed before the removal. A 5-byte "notes.txt" is left alone as Readable, and a 5-byte
    // "x.vdd" is Deleted.
    file.Close();
    if (IsRecorderMediaPath(path) && DeleteCardFile(path))
        return CrashCheck::Deleted;
    return CrashCheck::Readable;
}

} // namespace trevix
