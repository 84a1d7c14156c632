// A file written under a temporary name beside its target and renamed onto the target only when
// it is whole: a reader never sees a half-written file under the final name, and a write that
// fails (a full disk, a folder that turned read-only) leaves nothing behind.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trevix {

class CPendingFile {
public:
    // Creates the temporary file in target's folder; Ok() tells whether that worked.
    explicit CPendingFile(std::filesystem::path target);
    // Removes the temporary file unless Commit() succeeded.
    ~CPendingFile();
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    // False once creating or any write has failed; writes after a failure do nothing.
    bool Ok() const { return fd_ >= 0 && !failed_; }
    // errno of the first failure (ENOSPC for a full disk), 0 while none.
    int Error() const { return error_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

    bool Write(std::string_view bytes);
    // Flushes the data to the disk, closes and renames onto the target (replacing a file there).
    bool Commit();
    // Closes and removes the temporary file (cancel or failure).
    void Discard();

private:
    void Fail(int error);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
    int error_ = 0;
};

} // namespace trevix
