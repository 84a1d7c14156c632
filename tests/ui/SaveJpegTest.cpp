// Save Jpeg as a user does it: a loaded event of four MPEG-4 cameras, the shown pictures and a
// 10 s span saved through the JPEG dialog and the progress dialogs, each file compared with the
// decoded picture; and the dialog alone: its checks in order, its print mode and its look.
#include "app/ui/ZVButton.h"
#include "catalogue/ui/ListEvent.h"
#include "catalogue/ui/WndSearch.h"
#include "export/ui/DlgSaveJpeg.h"
#include "export/ui/DlgSaveMemo.h"
#include "recorder/FrameDecoder.h"
#include "recorder/FrameInfo.h"
#include "recorder/PictureFilterChoice.h"
#include "recorder/RecorderTime.h"
#include "recorder/RecordingOptions.h"
#include "tests/support/SmallDisk.h"
#include "tests/ui/MainPanelInFrame.h"
#include "tests/ui/ModalDialog.h"
#include "tests/ui/ScreenGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace trevix;
using namespace trevix::test;
using namespace trevix::wndsearch;

namespace {

// Same measure as the viewer comparison: 0 for mismatched or empty buffers, 99 for identical ones,
// otherwise 10·log10(255² / mean squared error).
double Psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// Every entry of the folder, not only JPEG files, in sorted order, so comparisons do not depend on
// the order in which files were written. The full-disk test relies on this to see its filler file.
std::vector<std::filesystem::path> JpegFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class SaveJpegTest : public MainPanelInFrameTest {
protected:
    void SetUp() override {
        MainPanelInFrameTest::SetUp();
        frame_->show();
        // The event runs 6 s before and 6 s after at 5 pictures a second with no sound. The
        // recording is loaded into the viewer before each test.
        written_ = WriteTestCard(card_, "start 2024-05-17 09:30:00\n"
                                        "event pre=6 post=6 fps=5 size=360x240 audio=none\n");
        OpenCard(card_);
        ASSERT_TRUE(WaitUntil([&] { return !Window().LoadingWindow().isVisible(); }, 6000));
        CListEvent& list = Window().List(SearchList::Event);
        ASSERT_EQ(list.RowCount(), 1);
        Click(*list.viewport(), list.visualRect(list.model()->index(0, 1)).center());
        Click(*Window().Button(kLoad));
        // The frame owns the loaded recording; the fixture keeps only a pointer to it.
        recording_ = frame_->Recordings().At(frame_->Search().CurrentRecording());
        ASSERT_NE(recording_, nullptr);
        out_ = card_.Path() / "pictures";
        std::filesystem::create_directories(out_);
    }

    // The picture of a camera at a position as the viewer decodes its still pictures.
    std::vector<std::uint8_t> Decoded(int channel, FramePosition at) {
        // The same deblock, deinterlace and per-camera flip settings the viewer reads from the
        // configuration, applied as for a stopped picture.
        const RecordingOptions options = RecordingOptions::FromConfig(*config_);
        const DecodedFrame picture = decoder_.Decode(
            recording_->Channel(channel), at,
            ChoosePictureOptions(options.deblock, options.deinterlace,
                                 options.camFlip[static_cast<std::size_t>(channel)], kPlayStopped));
        return {picture.pixels.begin(), picture.pixels.end()};
    }

    // The file is decoded with no filtering, so its stored pixels are compared as they are. A size
    // mismatch gives 0 dB and fails.
    void ExpectShows(const std::filesystem::path& file, int channel, FramePosition at) {
        const std::string bytes = ReadFile(file);
        CCodecJpg reader;
        ASSERT_TRUE(reader.Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            PictureOptions{false, kDeinterlaceOff, 0}))
            << file;
        // 35 dB allows for JPEG compression loss while still catching a wrong picture or a wrong
        // camera.
        EXPECT_GT(Psnr(reader.GetPicture().pixels, Decoded(channel, at)), 35.0) << file;
    }

    TempDir card_;
    mkcard::WrittenCard written_;
    CDriveRecInfo* recording_ = nullptr;
    std::filesystem::path out_;
    CFrameDecoder decoder_;
};

} // namespace

TEST_F(SaveJpegTest, SavesTheShownPicturesAndATenSecondSpanAsTheDecodedPictures) {
    // Moving 2.4 s into the recording makes each camera's shown picture one from inside the event,
    // not its first.
    const std::int64_t shownMs = recording_->BeginMs() + 2400;
    recording_->GotoTime(shownMs);
    WhenModal<CDlgSaveJpeg>(*frame_, [&](CDlgSaveJpeg& dialog) {
        dialog.FolderEdit()->setText(QString::fromStdString(out_.string()));
        // Without choosing the selected-span button, the dialog saves each camera's shown picture.
        dialog.OnOk();
    });
    Click(*panel_->Button(cmd::kSaveImage));
    ASSERT_EQ(Messages(), (std::vector<ShownMessage>{{"Save images as Jpeg", "Save Jpeg OK"}}));
    EXPECT_EQ(config_->SaveJpgFolder(), out_.string());

    // One file per camera of its shown picture, named by the picture's time.
    std::vector<std::filesystem::path> expected;
    // Each expected name is built from the time of that camera's current picture and the camera
    // number.
    for (const CDriveRecChannel& channel : recording_->Channels())
        expected.push_back(
            StillImagePath(out_, channel.CurrentFrame()->stTime, channel.m_nChannel));
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(JpegFilesIn(out_), expected);
    for (const CDriveRecChannel& channel : recording_->Channels())
        ExpectShows(StillImagePath(out_, channel.CurrentFrame()->stTime, channel.m_nChannel),
                    channel.m_nChannel, {channel.m_nCurFile, channel.CurrentFrameIndex()});
    for (const auto& file : expected)
        std::filesystem::remove(file);

    // Ten seconds from the recording's start at one picture a second, each camera through its
    // progress dialog: the key picture of every second.
    const std::int64_t from = recording_->BeginMs() / 1000 * 1000;
    WhenModal<CDlgSaveJpeg>(*frame_, [&](CDlgSaveJpeg& dialog) {
        dialog.SelectedButton()->setChecked(true);
        dialog.FromPicker()->setDateTime(PickerTime(from));
        // The picker end of from + 9000 covers ten whole seconds, because the end second is
        // included through its last millisecond. That is why the scan below takes times up to from
        // + 9999.
        dialog.ToPicker()->setDateTime(PickerTime(from + 9000));
        EXPECT_EQ(dialog.SecondsField()->text(), "10");
        dialog.OnOk();
    });
    Click(*panel_->Button(cmd::kSaveImage));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1], (ShownMessage{"Save images as Jpeg", "Save Jpeg OK"}));
    expected.clear();
    std::vector<std::pair<int, FramePosition>> pictures;
    for (const CDriveRecChannel& channel : recording_->Channels()) {
        const auto records = channel.m_arrFiles[0].Records();
        for (int i = 0; i < static_cast<int>(records.size()); ++i) {
            const FRAMEINFOVIDEO& record = records[static_cast<std::size_t>(i)];
            const std::int64_t time = ToRecorderMs(record.stTime);
            // Only key pictures inside the span are expected: one a second per camera.
            if (IsKeyFrameType(record.byType) && time >= from && time <= from + 9999) {
                expected.push_back(StillImagePath(out_, record.stTime, channel.m_nChannel));
                // The camera and position are kept in the same order as the expected names, so the
                // two lists stay paired.
                pictures.push_back({channel.m_nChannel, {0, i}});
            }
        }
    }
    // Ten seconds for each of the four cameras gives 40 files.
    EXPECT_EQ(expected.size(), 40u);
    std::vector<std::filesystem::path> sorted = expected;
    // A sorted copy is compared against the folder listing. The unsorted list stays paired with
    // the positions for the picture checks.
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(JpegFilesIn(out_), sorted);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectShows(expected[i], pictures[i].first, pictures[i].second);
}

// The fake save counts its calls and checks that only camera 0 was chosen. Every refused OK must
// leave the count unchanged.
TEST(SaveJpegDialogTest, ChecksInTheirOrderSavesOnceAndPrintModeOnlyHandsBackTheChoice) {
    TempDir dir;
    CaughtMessages messages;
    int saves = 0;
    SaveJpegSetup setup;
    setup.folder = (dir.Path() / "missing").string();
    setup.rateListSize = 12;
    setup.fromMs = ToRecorderMs({2024, 5, 0, 17, 9, 30, 0, 0});
    // From 09:30:00 to 09:30:59, counting the end second, gives 60 seconds.
    setup.toMs = setup.fromMs + 59'000;
    setup.messages = &messages;
    setup.save = [&](const SaveJpegChoice& choice) {
        ++saves;
        EXPECT_EQ(choice.cameraMask, 0x1u);
        return JpegSaveOutcome{{dir.Path() / "a.jpg"}, false, false};
    };
    CDlgSaveJpeg dialog(setup);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Save images as Jpeg");
    EXPECT_EQ(dialog.RateList()->count(), 12);
    EXPECT_EQ(dialog.SecondsField()->text(), "60");
    // An end before the start is undone.
    dialog.ToPicker()->setDateTime(PickerTime(setup.fromMs - 5000));
    // An end moved before the start is put back to the setup's end.
    EXPECT_EQ(PickerMs(dialog.ToPicker()->dateTime()), setup.toMs);

    // The screen shows the dialog as it paints itself.
    ShotAsPainted(dialog, "SaveJpegDialog.png");

    // The camera check comes before the folder check: the first OK fails on cameras, the second on
    // the missing folder, and the third saves.
    for (int channel = 0; channel < 4; ++channel)
        dialog.CameraBox(channel)->setChecked(false);
    dialog.OnOk();
    dialog.CameraBox(0)->setChecked(true);
    dialog.OnOk();
    dialog.FolderEdit()->setText(QString::fromStdString(dir.Str()));
    dialog.OnOk();
    EXPECT_EQ(messages.shown,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Save images as Jpeg", "No selected camera."},
                  {"Save images as Jpeg", "Folder does not exist, Please select folder again."},
                  {"Save images as Jpeg", "Save Jpeg OK"}}));
    EXPECT_EQ(saves, 1);
    // A successful save also accepts the dialog.
    EXPECT_TRUE(dialog.Saved());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Print mode: its caption and texts, no folder check, no save.
    messages.shown.clear();
    // The same setup, still with the missing folder and the counting save, is used in print mode.
    // So the checks below show that print mode skips both.
    setup.mode = SaveJpegMode::Print;
    CDlgSaveJpeg print(setup);
    EXPECT_EQ(print.windowTitle(), "Print");
    for (int channel = 0; channel < 4; ++channel)
        print.CameraBox(channel)->setChecked(false);
    print.OnOk();
    print.CameraBox(2)->setChecked(true);
    print.SelectedButton()->setChecked(true);
    // Rate item 4 is expected to hand back 5 pictures a second.
    print.RateList()->setCurrentIndex(4);
    print.OnOk();
    EXPECT_EQ(messages.shown,
              (std::vector<std::pair<std::string, std::string>>{{"Print", "No selected camera."}}));
    // Only the camera check applies in print mode. The dialog accepts without calling save, and
    // the choice is read afterwards.
    EXPECT_EQ(print.result(), QDialog::Accepted);
    EXPECT_EQ(saves, 1);
    const SaveJpegChoice choice = print.Choice();
    EXPECT_EQ(choice.images, JpegImages::Selected);
    EXPECT_EQ(choice.cameraMask, 0x4u);
    EXPECT_EQ(choice.picturesPerSecond, 5);
    EXPECT_EQ(choice.fromMs, setup.fromMs);
    // As with AVI, the end is extended to the last millisecond of its second.
    EXPECT_EQ(choice.toMs, setup.toMs + 999);
}

TEST_F(SaveJpegTest, AFullFolderGivesTheErrorAndLeavesNoPicture) {
    // A small tmpfs is mounted over the output folder. Where mounting is not possible, the test is
    // skipped rather than failed.
    const test::SmallDisk disk(out_);
    if (!disk.Mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    // The filler file takes all free space, so the first picture write fails.
    disk.Fill();
    WhenModal<CDlgSaveJpeg>(*frame_, [&](CDlgSaveJpeg& dialog) {
        dialog.FolderEdit()->setText(QString::fromStdString(out_.string()));
        dialog.OnOk();
    });
    Click(*panel_->Button(cmd::kSaveImage));
    EXPECT_EQ(Messages(), (std::vector<ShownMessage>{{"Save images as Jpeg", "Save Jpeg Error"}}));
    // Only the filler remains, so no partial picture is left behind after the error.
    EXPECT_EQ(JpegFilesIn(out_), std::vector<std::filesystem::path>{out_ / "filler"});
    // A failed save does not store the folder in the configuration.
    EXPECT_NE(config_->SaveJpgFolder(), out_.string());
}

TEST(SaveMemoDialogTest, TakesOnlyAnExistingFolderAndNamesItsMode) {
    TempDir dir;
    CaughtMessages messages;
    // The first argument chooses the JPEG caption; false gives the AVI caption.
    CDlgSaveMemo jpeg(true, (dir.Path() / "missing").string(), &messages, {});
    EXPECT_EQ(jpeg.windowTitle(), "Save images as Jpeg");
    jpeg.OnOk();
    // With a missing folder, OK leaves the dialog open, so its result is still the default,
    // Rejected.
    EXPECT_EQ(jpeg.result(), QDialog::Rejected); // still open
    jpeg.FolderEdit()->setText(QString::fromStdString(dir.Str()));
    jpeg.OnOk();
    EXPECT_EQ(jpeg.result(), QDialog::Accepted);
    EXPECT_EQ(jpeg.Folder(), dir.Str());

    // An empty folder is refused with the same message, under the AVI caption.
    CDlgSaveMemo avi(false, "", &messages, {});
    avi.OnOk();
    EXPECT_EQ(messages.shown,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Save images as Jpeg", "Folder does not exist, Please select folder again."},
                  {"Save as AVI", "Folder does not exist, Please select folder again."}}));
}
