// A small tmpfs mounted over a folder for the length of a test, for the full-disk cases (only
// root may mount; elsewhere Mounted() is false and the test skips).
#pragma once

#include <filesystem>
#include <string_view>

namespace trevix::test {

class SmallDisk {
public:
    explicit SmallDisk(std::filesystem::path folder, std::string_view size = "1m");
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Writes a file named name until the disk takes no byte more.
    void Fill(std::string_view name = "filler") const;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace trevix::test
