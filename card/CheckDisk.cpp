/*
 * Repairs a mounted card. RunCardRepair unmounts it through an ICardMounter and runs fsck.fat, or
 * a given command, on the device, turning its verbose lines into percentages. It then mounts the
 * card again and, only after a successful repair, deletes the salvaged fragments through the mount
 * point. CSystemCardMounter chooses fusermount/fusefat, plain umount/mount or udisksctl, depending
 * on the card and on whether the process runs as root.
 */
#include "card/CheckDisk.h"

#include "platform/CardPath.h"
#include "platform/ChildProcess.h"
#include "platform/TraceLog.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace trevix {
namespace {

namespace fs = std::filesystem;

// Reads argv.front(), so argv must not be empty. Any non-zero exit is traced with the child's
// output.
bool Succeeds(std::vector<std::string> argv) {
    const ChildOutcome outcome = RunChild(argv);
    if (outcome.exitCode != 0)
        TRACE("%s failed : %s", argv.front().c_str(), outcome.output.c_str());
    return outcome.exitCode == 0;
}

bool IsRoot() {
    return ::geteuid() == 0;
}

// fsck.fat: exit 0 found nothing, 1 found and (with -a) repaired errors.
bool RepairSucceeded(int exitCode) {
    // Any higher exit code leaves the outcome at Fail.
    return exitCode == 0 || exitCode == 1;
}

// A FUSE daemon still runs, and may still write the image, for a moment after fusermount has
// returned: the image is used only once no fusefat process names it any more.
bool FuseDaemonEnded(const std::string& image) {
    std::error_code error;
    // Each cmdline is read whole, with its NUL-separated arguments kept in one string. A process
    // matches when that string contains both fusefat and the image path. An unreadable /proc ends
    // the loop and returns true.
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        std::ifstream in(process.path() / "cmdline", std::ios::binary);
        const std::string command((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (command.find("fusefat") != std::string::npos &&
            command.find(image) != std::string::npos)
            return false;
    }
    return true;
}

bool WaitForFuseDaemon(const std::string& image) {
    // Polls 100 times at 50 ms, so it gives up after about five seconds and the unmount then
    // counts as failed.
    for (int wait = 0; wait < 100; ++wait) {
        if (FuseDaemonEnded(image))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

bool CSystemCardMounter::Unmount(const CardDevice& card) {
    if (card.fuse)
        return Succeeds({"fusermount", "-u", card.mountPoint}) && WaitForFuseDaemon(card.device);
    if (IsRoot())
        return Succeeds({"umount", card.mountPoint});
    return Succeeds({"udisksctl", "unmount", "--no-user-interaction", "-b", card.device});
}

bool CSystemCardMounter::Mount(const CardDevice& card) {
    if (card.fuse)
        return Succeeds({"fusefat", "-o", "rw+", card.device, card.mountPoint});
    if (IsRoot())
        return Succeeds({"mount", "-t", "vfat", card.device, card.mountPoint});
    // udisks chooses the mount point itself (under /media or /run/media).
    return Succeeds({"udisksctl", "mount", "--no-user-interaction", "-b", card.device});
}

int CheckDiskPercentOfLine(std::string_view line) {
    struct Phase {
        std::string_view start;
        int percent;
    };
    // Lines are matched by prefix, and the first entry that matches wins. For example, a line
    // starting "Reading FAT" gives 15.
    static constexpr Phase kPhases[] = {
        {"Checking we can access the last sector", 5},
        {"Boot sector contents", 10},
        {"Reading FAT", 15},
        {"Starting check/repair pass", 20},
        {"Checking for bad clusters", 50},
        {"Checking for unused clusters", 60},
        {"Starting verification pass", 70},
        {"Performing changes", 90},
    };
    for (const Phase& phase : kPhases)
        if (line.starts_with(phase.start))
            return phase.percent;
    return -1;
}

std::vector<std::string> RemoveSalvagedFragments(const std::string& root) {
    std::vector<std::string> removed;
    std::error_code error;
    for (fs::directory_iterator entries(root, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        const bool fragment = !entries->is_directory() && StartsWithNoCase(name, "FSCK") &&
                              EndsWithNoCase(name, ".REC");
        const bool foundFolder = entries->is_directory() && StartsWithNoCase(name, "FOUND.");
        if (!fragment && !foundFolder)
            continue;
        std::error_code removeError;
        fs::remove_all(entries->path(), removeError);
        // A failed removal is traced and left out of the returned list.
        if (removeError)
            TRACE("Delete Failed : %s", entries->path().c_str());
        else
            removed.push_back(entries->path().string());
    }
    return removed;
}

CheckDiskOutcome RunCardRepair(const CardDevice& card, ICardMounter& mounter,
                               ICheckDiskProgress* progress, const std::atomic<bool>& cancel,
                               std::span<const std::string> repairCommand) {
    CheckDiskOutcome outcome;
    const auto report = [progress](int percent) {
        if (progress != nullptr)
            progress->OnPercent(percent);
    };
    // 0 is reported before the cancel check, so progress starts even for a run that is cancelled
    // at once.
    report(0);
    if (cancel.load()) {
        outcome.result = CheckDiskResult::Cancelled;
        return outcome;
    }
    // When unmounting fails, the outcome stays Fail; no repair and no remount run.
    if (!mounter.Unmount(card))
        return outcome; // busy or gone: the device is left as it was

    std::vector<std::string> argv(repairCommand.begin(), repairCommand.end());
    // -v makes the tool print the phase lines parsed below. The device is always appended last.
    if (argv.empty())
        argv = {"fsck.fat", "-a", "-v", "-w"};
    argv.push_back(card.device);
    const ChildOutcome repair = RunChild(argv, &cancel, [&report](std::string_view line) {
        if (const int percent = CheckDiskPercentOfLine(line); percent >= 0)
            report(percent);
    });
    outcome.report = repair.output;
    // A cancel outranks the exit code. A child that never started stays Fail.
    if (repair.cancelled)
        outcome.result = CheckDiskResult::Cancelled;
    else if (repair.started && RepairSucceeded(repair.exitCode))
        outcome.result = CheckDiskResult::Ok;
    else
        TRACE("Check disk failed : %s", repair.output.c_str());

    // The card is remounted even after a failed or cancelled repair. A failed mount turns any
    // result into Fail.
    if (!mounter.Mount(card)) {
        outcome.result = CheckDiskResult::Fail;
        return outcome;
    }
    // Fragments are removed only after Ok and only once the card is mounted again, because they
    // are reached through the mount point.
    if (outcome.result == CheckDiskResult::Ok) {
        outcome.removed = RemoveSalvagedFragments(card.mountPoint);
        report(100);
    }
    return outcome;
}

} // namespace trevix
