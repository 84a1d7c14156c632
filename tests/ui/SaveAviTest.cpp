// Save AVI as a user does it: a loaded event of two MPEG-4 cameras with synchronisation marks
// exported through the AVI dialog, each file read by ffprobe and ffmpeg with the display drawn
// in and its clicks in step with its flashes; and the dialog alone: its lists, its span rule,
// its checks in order and its look.
#include "app/ui/ZVButton.h"
#include "catalogue/ui/ListEvent.h"
#include "catalogue/ui/WndSearch.h"
#include "export/ui/AviOsdOverlay.h"
#include "export/ui/DlgSaveAVI.h"
#include "recorder/FrameDecoder.h"
#include "recorder/PictureFilterChoice.h"
#include "recorder/RecorderTime.h"
#include "recorder/RecordingOptions.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/ShellCommand.h"
#include "tests/ui/MainPanelInFrame.h"
#include "tests/ui/ModalDialog.h"
#include "tests/ui/ScreenGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <cmath>

using namespace trevix;
using namespace trevix::test;
using namespace trevix::wndsearch;

namespace {

// Peak signal-to-noise ratio of two equal-sized byte buffers, in dB: 10·log10(255² / mean squared
// error). A size mismatch or empty input gives 0, so a wrong-sized decode fails any "greater than"
// check. Identical buffers give 99 instead of infinity. For example, a mean squared error of
// 65.025 gives 10·log10(65025 / 65.025) = 10·log10(1000) = 30 dB.
double Psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

class SaveAviTest : public MainPanelInFrameTest {};

} // namespace

// The card's event is 5 s before and 5 s after, so the dialog proposes 10 seconds. "channels=12"
// gives two cameras, hence two exported files.
TEST_F(SaveAviTest, ExportsTheEventWithItsDisplayAndTheSoundInStep) {
    frame_->show();
    TempDir card;
    WriteTestCard(card, "start 2024-05-17 09:30:00\n"
                        "event pre=5 post=5 codec=mpeg4 size=360x240 fps=15 channels=12 "
                        "audio=tone sync=1000\n");
    OpenCard(card);
    ASSERT_TRUE(WaitUntil([&] { return !Window().LoadingWindow().isVisible(); }, 6000));
    CListEvent& list = Window().List(SearchList::Event);
    ASSERT_EQ(list.RowCount(), 1);
    Click(*list.viewport(), list.visualRect(list.model()->index(0, 1)).center());
    Click(*Window().Button(kLoad));
    const std::filesystem::path out = card.Path() / "films";
    std::filesystem::create_directories(out);

    std::optional<AviExportOutcome> outcome;
    // The handler must be armed before the click on the Save AVI button, because that click blocks
    // in the dialog's modal loop until the handler closes it.
    WhenModal<CDlgSaveAVI>(*frame_, [&](CDlgSaveAVI& dialog) {
        EXPECT_EQ(dialog.SecondsField()->text(), "10");
        dialog.FolderEdit()->setText(QString::fromStdString(out.string()));
        dialog.RateList()->setCurrentIndex(dialog.RateList()->count() - 1); // the source's rate
        // Start runs the export in the background. While it runs only Cancel is usable, which the
        // next three checks pin down.
        dialog.OnStart();
        EXPECT_TRUE(dialog.Working());
        EXPECT_TRUE(dialog.CancelButton()->isEnabled());
        EXPECT_FALSE(dialog.StartButton()->isEnabled());
        // WaitUntil keeps the event loop turning so the export can report back. Two minutes leaves
        // room for encoding twenty seconds of video.
        ASSERT_TRUE(WaitUntil([&] { return !dialog.Working(); }, 120000));
        // The outcome is taken while the dialog is still open, because all later checks run only
        // after the click returns.
        outcome = dialog.Outcome();
        dialog.CloseButton()->click();
    });
    Click(*panel_->Button(cmd::kSaveAvi));
    ASSERT_TRUE(outcome.has_value());
    // Exactly one message, the success message, may be shown for the whole export.
    EXPECT_EQ(Messages(), (std::vector<ShownMessage>{{"Save as AVI", "AVI OK"}}));
    // On success the chosen folder is stored in the configuration for the next export.
    EXPECT_EQ(config_->SaveAviFolder(), out.string());
    ASSERT_EQ(outcome->files.size(), 2u);
    for (const AviFileResult& file : outcome->files) {
        // Every slot holds a picture but for a repeat where the recording's clock and the
        // file's rate part by a picture.
        const std::string streams =
            Probe(file.path, "stream=codec_name,width,height,nb_read_packets");
        // The first line of ffprobe's output is the video stream: JPEG pictures at the source
        // size, and a packet count equal to the frame count the export reports.
        EXPECT_EQ(streams.substr(0, streams.find('\n') + 1),
                  "mjpeg,360,240," + std::to_string(file.frames) + "\n")
            << file.path;
        // The second line is the audio stream. Its packet count must equal the seconds of sound
        // the export reports.
        EXPECT_EQ(streams.substr(streams.find('\n') + 1),
                  "pcm_alaw," + std::to_string(file.audioSeconds) + "\n");
        EXPECT_EQ(DecodeErrors(file.path), "");
        // The file is read at its 15 pictures a second. Ten seconds of recording must show at
        // least eight marks, and each flash must pair with a click.
        const SyncMarksSeen seen = FindSyncMarks(file.path, 15);
        ASSERT_GE(seen.flashes.size(), 8u);
        ASSERT_EQ(seen.flashes.size(), seen.clicks.size());
        for (std::size_t i = 0; i < seen.flashes.size(); ++i)
            EXPECT_NEAR(seen.flashes[i], seen.clicks[i], 1.0 / 15) << i;
    }
    // The first picture is the recorder's, decoded as the viewer decodes it, with the panes'
    // display drawn in.
    const CDriveRecInfo* recording = frame_->Recordings().At(frame_->Search().CurrentRecording());
    ASSERT_NE(recording, nullptr);
    const RecordingOptions options = RecordingOptions::FromConfig(*config_);
    CFrameDecoder decoder;
    // The options are chosen as for a stopped viewer from the same configuration, so the expected
    // picture matches what the viewer would show.
    const DecodedFrame picture =
        decoder.Decode(recording->Channel(0), {0, 0},
                       ChoosePictureOptions(options.deblock, options.deinterlace,
                                            options.camFlip[0], kPlayStopped));
    std::vector<std::uint8_t> expected(picture.pixels.begin(), picture.pixels.end());
    const FRAMEINFOVIDEO& record = recording->Channel(0).m_arrFiles[0].m_pFrames[0];
    // The display is drawn onto a copy. The decoded picture itself stays untouched for the last
    // check.
    CAviOsdOverlay().Draw(expected, picture.width, picture.height,
                          PictureFrame(0, picture, recording->Channel(0).m_arrFiles, {0, 0}, 0),
                          record.byEventCodeEx, record.byPhase, false);
    // ffmpeg writes the first picture to stdout as raw BGR bytes. At 360×240 that is 259200 bytes;
    // any other size makes Psnr return 0.
    const std::string first = RunCommand("ffmpeg -v error -i '" + outcome->files[0].path.string() +
                                         "' -frames:v 1 -f rawvideo -pix_fmt bgr24 -")
                                  .output;
    // Above 30 dB, the file's first picture closely matches the decoded picture with the display
    // drawn in.
    EXPECT_GT(Psnr({reinterpret_cast<const std::uint8_t*>(first.data()), first.size()}, expected),
              30.0);
    // Below 40 dB against the bare picture means the overlay changed enough pixels to be
    // measurable.
    EXPECT_LT(Psnr(expected, picture.pixels), 40.0); // the display is really there
}

// The fake run records its single call and checks the choice the dialog built. Each refused Start
// must never reach it.
TEST(SaveAviDialogTest, ListsSpanRuleAndChecksInTheirOrder) {
    TempDir dir;
    CaughtMessages messages;
    SaveAviSetup setup;
    setup.folder = (dir.Path() / "missing").string();
    setup.firstMs = ToRecorderMs({2024, 5, 0, 17, 9, 30, 0, 0});
    // The recording spans 59.5 s from 09:30:00. The dialog shows 60 seconds, and its name comes
    // from the start time.
    setup.lastMs = setup.firstMs + 59'500;
    setup.fromMs = setup.firstMs;
    setup.toMs = setup.lastMs;
    setup.rateItems = 15;
    // Camera 3 (index 2) is absent, so its box is disabled and unchecked.
    setup.cameras = {true, true, false, true};
    setup.messages = &messages;
    int runs = 0;
    setup.run = [&](const AviExportChoice& choice, IAviProgress& progress,
                    const std::atomic<bool>&) {
        ++runs;
        // Only camera 0 is rechecked before the successful Start. The third codec item maps to
        // Mp4, the grid box is ticked, and 70 is the default quality.
        EXPECT_EQ(choice.cameraMask, 0x1u);
        EXPECT_EQ(choice.codec, AviCodec::Mp4);
        EXPECT_TRUE(choice.grid);
        EXPECT_EQ(choice.quality, 70);
        // The end of the span is carried to the last millisecond of its second.
        EXPECT_EQ(choice.span.toMs % 1000, 999);
        progress.OnFileStart(0, 60);
        return AviExportOutcome{{{dir.Path() / "a.mp4", 1, 1}}, false, false};
    };
    CDlgSaveAVI dialog(setup);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Save as AVI");
    EXPECT_EQ(dialog.RateList()->count(), 15);
    EXPECT_EQ(dialog.QualityList()->count(), 10);
    EXPECT_EQ(dialog.QualityList()->currentText(), "70 %");
    EXPECT_EQ(dialog.CodecList()->count(), 3);
    EXPECT_EQ(dialog.CodecList()->currentText(), "JPEG");
    EXPECT_FALSE(dialog.GridBox()->isEnabled());
    EXPECT_FALSE(dialog.CameraBox(2)->isEnabled());
    EXPECT_FALSE(dialog.CameraBox(2)->isChecked());
    EXPECT_EQ(dialog.SecondsField()->text(), "60");
    EXPECT_EQ(dialog.NameEdit()->text(), "20240517_093000");
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());

    // A "to" before "from" is undone; a later "from" moves the length and the name.
    dialog.ToTime()->setTime(QTime(9, 29, 0));
    // An end before the start is put back to the last second of the recording, 09:30:59.
    EXPECT_EQ(dialog.ToTime()->time(), QTime(9, 30, 59));
    dialog.FromTime()->setTime(QTime(9, 30, 20));
    // From 09:30:20 through 09:30:59 is 40 whole seconds, counting the end second. The file name
    // follows the new start.
    EXPECT_EQ(dialog.SecondsField()->text(), "40");
    EXPECT_EQ(dialog.NameEdit()->text(), "20240517_093020");

    ShotAsPainted(dialog, "SaveAviDialog.png");

    // The checks run in a fixed order: name, then cameras, then folder. A name of only spaces
    // counts as empty.
    dialog.NameEdit()->setText("  ");
    dialog.OnStart();
    dialog.NameEdit()->setText("clip");
    for (int channel = 0; channel < 4; ++channel)
        dialog.CameraBox(channel)->setChecked(false);
    dialog.OnStart();
    dialog.CameraBox(0)->setChecked(true);
    dialog.OnStart();
    dialog.FolderEdit()->setText(QString::fromStdString(dir.Str()));
    dialog.CodecList()->setCurrentIndex(2);
    // The grid option is available only with the third codec. With JPEG it stays disabled.
    EXPECT_TRUE(dialog.GridBox()->isEnabled());
    dialog.GridBox()->setChecked(true);
    dialog.OnStart();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.Working(); }, 10000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(messages.shown,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Save as AVI", "Please enter the file name."},
                  {"Save as AVI", "No selected camera."},
                  {"Save as AVI", "Folder does not exist, Please select folder again."},
                  {"Save as AVI", "AVI OK"}}));
    // After the run, Start is usable again and the status text is cleared.
    EXPECT_TRUE(dialog.StartButton()->isEnabled());
    EXPECT_TRUE(dialog.StatusText()->text().isEmpty());
}
