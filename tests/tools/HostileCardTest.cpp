// Cards made hostile by hand (FIFOs, sparse giants, odd names, small files that are not
// recordings): scan, check and play on each end with a clear result and valid JSON.
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace trevix;
namespace fs = std::filesystem;

namespace {

const std::string kEventTitle = "0000000001,2024_05_17_09_30_00";

// Runs trevix-tool under a time limit (a hang ends as status 124); stderr is dropped.
test::CommandResult RunTool(const std::string& arguments) {
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand("timeout 120 " + std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool " + arguments + " 2>/dev/null");
}

// Every line of the output is one JSON object.
bool IsJsonLines(const std::string& output) {
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        QJsonParseError error;
        const QByteArray line = QByteArray::fromStdString(output.substr(start, end - start));
        if (!QJsonDocument::fromJson(line, &error).isObject())
            return false;
        start = end + 1;
    }
    return true;
}

class HostileCard : public ::testing::Test {
protected:
    void SetUp() override {
        mkcard::CardDesc desc;
        ASSERT_EQ(mkcard::ApplyDescText(
                      "start 2024-05-17 09:30:00\nlogs none\n"
                      "event pre=3 post=2 size=360x240 fps=5 channels=12\n"
                      "normal start=30 files=2 seconds=10 size=360x240 fps=5 channels=12\n"
                      "memo start=80 channels=1 size=360x240 seconds=1\n",
                      desc),
                  "");
        mkcard::WriteCard(desc, root_);
    }

    fs::path EventFile(int channel, const char* extension) const {
        return root_ / ("ch" + std::to_string(channel)) / "event" / (kEventTitle + extension);
    }
    static void ReplaceByFifo(const fs::path& path) {
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    static void MakeSparse(const fs::path& path, std::uintmax_t size) {
        fs::resize_file(path, size);
    }

    // scan, check, play and the map route of the event recording each end by themselves with
    // valid JSON.
    void ExpectEachCommandEnds(const std::string& root) {
        const std::string scan = "scan '" + root + "'";
        const std::string check = "check '" + root + "'";
        const std::string play = "play '" + root + "' '" + EventFile(1, ".vdd").string() +
                                 "' --kind event --state 3 --seconds 2 --tick 500";
        const std::string route =
            "route '" + root + "' '" + EventFile(1, ".vdd").string() + "' --kind event";
        for (const std::string& command : {scan, check, play, route}) {
            const test::CommandResult run = RunTool(command);
            EXPECT_EQ(run.status, 0) << command;
            EXPECT_TRUE(IsJsonLines(run.output)) << command << "\n" << run.output;
        }
    }

    test::TempDir dir_;
    // The card lies in a folder whose name holds ".add", as a user's backup folder may.
    const fs::path root_ = dir_.Path() / "backup.address";
};

TEST_F(HostileCard, FifosNamedLikeCardFilesAreRefusedWithoutWaiting) {
    ReplaceByFifo(EventFile(2, ".vdx"));
    ReplaceByFifo(EventFile(2, ".vdd"));
    ReplaceByFifo(root_ / "audio" / "event" / (kEventTitle + ".add"));
    ReplaceByFifo(root_ / "audio" / "event" / (kEventTitle + ".adx"));
    for (const auto& entry : fs::directory_iterator(root_ / "ch1" / "normal"))
        if (entry.path().extension() == ".vdx") {
            ReplaceByFifo(entry.path());
            break;
        }
    ExpectEachCommandEnds(root_.string());
}

TEST_F(HostileCard, SparseGiantsAreBoundedNotWalkedWhole) {
    // A 50 GB index without its trailer in the played recording, a 50 GB data file without an
    // index in another channel's folder, and one of 4 GiB less a byte (what FAT32 allows).
    MakeSparse(EventFile(1, ".vdx"), 50ull << 30);
    const fs::path otherChannel = root_ / "ch2" / "event" / "0000000009,2024_05_17_09_40_00";
    dir_.Write("backup.address/ch2/event/0000000009,2024_05_17_09_40_00.vdd", "");
    MakeSparse(otherChannel.string() + ".vdd", 50ull << 30);
    dir_.Write("backup.address/ch2/event/0000000008,2024_05_17_09_39_00.vdd", "");
    MakeSparse(root_ / "ch2/event/0000000008,2024_05_17_09_39_00.vdd", 0xFFFFFFFFull);
    MakeSparse(root_ / "audio" / "event" / (kEventTitle + ".adx"), 50ull << 30);
    ExpectEachCommandEnds(root_.string());
}

TEST_F(HostileCard, CheckDeletesOnlyShortRecordingFiles) {
    const fs::path version = root_ / "config" / "version.ini";
    fs::resize_file(version, 5);
    dir_.Write("backup.address/log/readme.vdx.txt", "note");
    dir_.Write("backup.address/ch1/event/short.vdx", "x");

    const test::CommandResult run = RunTool("check '" + root_.string() + "'");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(fs::exists(version));
    EXPECT_TRUE(fs::exists(root_ / "log" / "readme.vdx.txt"));
    EXPECT_FALSE(fs::exists(root_ / "ch1" / "event" / "short.vdx"));
}

TEST_F(HostileCard, OddNamesGiveValidJsonAndNoFalseMemo) {
    fs::copy_file(EventFile(1, ".vdd"),
                  root_ / "ch1" / "event" / "0000000005,2024_05_17_09_35_00\xff\xfe.vdd");
    for (const auto& entry : fs::directory_iterator(root_ / "memoaudio"))
        fs::copy_file(entry.path(), root_ / "memoaudio" / "hello.aud");
    ExpectEachCommandEnds(root_.string());

    const test::CommandResult scan = RunTool("scan '" + root_.string() + "'");
    const QJsonObject listed =
        QJsonDocument::fromJson(QByteArray::fromStdString(scan.output)).object();
    EXPECT_EQ(listed.value("memo").toArray().size(), 1); // hello.aud reads as no recorder title
    EXPECT_EQ(listed.value("event").toArray().size(), 2);
}

} // namespace
