// A file written under a temporary name beside its final one and renamed into place only when
// whole: nobody ever sees a half-written file under the final name, and a file that fails or is
// given up leaves nothing behind. Every write error sticks, so that the caller can check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace trevix {

// A hidden name beside finalPath, new on every call, for a file that is not whole yet.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& finalPath);

class COutputFile {
public:
    COutputFile() = default;
    // Removes the temporary file unless it was committed.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Creates the temporary file (hidden, in finalPath's folder); false when it cannot.
    bool Open(const std::filesystem::path& finalPath);
    bool IsOpen() const { return fd_ >= 0; }

    // Appends bytes at the end; false once any write has failed.
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view text) {
        return Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    bool WriteZeros(std::size_t count);
    // Appends up to maxBytes read from sourceFd at its current position: inside the kernel
    // where the two files allow it, by reading and writing otherwise. Returns the bytes
    // appended, 0 at the end of the source; a failed read or write fails the file as Write does
    // and returns -1.
    std::int64_t AppendFrom(int sourceFd, std::uint64_t maxBytes);
    // Writes over bytes already written (headers filled in at the end).
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    std::uint64_t Size() const { return size_; }
    bool Failed() const { return failed_; }
    // False once opening or any write has failed.
    bool Ok() const { return fd_ >= 0 && !failed_; }
    // errno of the first failure (ENOSPC for a full disk), 0 while none.
    int Error() const { return error_; }

    // Flushes to the disk and renames the file to its final name (replacing an older file of
    // that name). False, and nothing left, when anything failed on the way. Without durable the
    // flushes are left out (many files written in a row): the file still appears only whole,
    // but a power loss right after may lose it.
    bool Commit(bool durable = true);
    // Closes and removes the temporary file.
    void Discard();

    const std::filesystem::path& TemporaryPath() const { return temporary_; }

private:
    void Fail();
    void Close();

    int fd_ = -1;
    std::filesystem::path temporary_;
    std::filesystem::path final_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
    int error_ = 0;
    bool kernelCopy_ = true; // copy_file_range still worth trying
};

} // namespace trevix
