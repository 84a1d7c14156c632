/*
 * Mounts a tmpfs of the given size over the folder and unmounts it on destruction only if that
 * mount succeeded; Fill then writes there until space runs out.
 */
#include "tests/support/SmallDisk.h"

#include <sys/mount.h>

#include <fstream>
#include <string>

namespace trevix::test {

SmallDisk::SmallDisk(std::filesystem::path folder, std::string_view size)
    : folder_(std::move(folder)) {
    std::error_code error;
    // A failure here goes unreported; the mount then fails and mounted_ stays false.
    std::filesystem::create_directories(folder_, error);
    const std::string options = "size=" + std::string(size);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_)
        ::umount(folder_.c_str());
}

void SmallDisk::Fill(std::string_view name) const {
    std::ofstream filler(folder_ / std::string(name), std::ios::binary);
    const std::string block(4096, 'x');
    // Flushing each block makes a full disk fail the stream at the block that no longer fits.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
}

} // namespace trevix::test
