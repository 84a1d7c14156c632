// trevix-tool print on a generated four-camera card, read back as a PDF reader does: the page
// count (pdfinfo), every label and value of a picture page and of both log report pages with and
// without a GPS fix and of a memo picture page from its frame header (pdftotext), and the frame
// line and the pictures where the page puts them (pdftoppm); pictures that cannot be decoded print
// the no-picture image; a folder that cannot be written gives a message.
#include "export/PrintLayout.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace trevix;

namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The tool's output; with errors its messages too.
test::CommandResult RunPrint(const std::string& arguments, bool errors = false) {
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand("TZ=UTC " + std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool print " + arguments +
                            (errors ? " 2>&1" : " 2>/dev/null"));
}

// Runs of spaces as one: a PDF reader does not keep them.
std::string Squeezed(std::string text) {
    text.erase(
        std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
        text.end());
    return text;
}

std::string PageText(const std::filesystem::path& pdf, int page) {
    return Squeezed(test::RunCommand("pdftotext -raw -f " + std::to_string(page) + " -l " +
                                     std::to_string(page) + " " + Quoted(pdf) + " -")
                        .output);
}

bool Shows(const std::string& pageText, const std::string& text) {
    return pageText.find(Squeezed(text)) != std::string::npos;
}

// A page as a grey picture at 50 dots an inch.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    static constexpr double kPixelsPerMm = 50.0 / 25.4;

    int At(double xMm, double yMm) const {
        const int x = static_cast<int>(xMm * kPixelsPerMm);
        const int y = static_cast<int>(yMm * kPixelsPerMm);
        return pixels.at(static_cast<std::size_t>(y * width + x));
    }
    // The darkest pixel across a horizontal run (a vertical line lies in it).
    int DarkestAcross(double fromXMm, double toXMm, double yMm) const {
        int darkest = 255;
        for (double x = fromXMm; x <= toXMm; x += 0.25)
            darkest = std::min(darkest, At(x, yMm));
        return darkest;
    }
    // The mean of a square of side mm around a point.
    double MeanAround(QPointF centreMm, double sideMm) const {
        double sum = 0;
        int count = 0;
        for (double y = centreMm.y() - sideMm / 2; y < centreMm.y() + sideMm / 2; y += 0.5)
            for (double x = centreMm.x() - sideMm / 2; x < centreMm.x() + sideMm / 2;
                 x += 0.5, ++count)
                sum += At(x, y);
        return count > 0 ? sum / count : 0;
    }
};

GreyPage RenderPage(const std::filesystem::path& pdf, int page) {
    const std::filesystem::path stem = pdf.parent_path() / ("page" + std::to_string(page));
    test::RunCommand("pdftoppm -gray -r 50 -singlefile -f " + std::to_string(page) + " -l " +
                     std::to_string(page) + " " + Quoted(pdf) + " " + Quoted(stem));
    std::ifstream file(stem.string() + ".pgm", std::ios::binary);
    std::string magic;
    int maximum = 0;
    GreyPage grey;
    file >> magic >> grey.width >> grey.height >> maximum;
    file.get();
    grey.pixels.resize(static_cast<std::size_t>(grey.width * grey.height));
    file.read(reinterpret_cast<char*>(grey.pixels.data()),
              static_cast<std::streamsize>(grey.pixels.size()));
    EXPECT_EQ(magic, "P5");
    return grey;
}

class TrevixToolPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        mkcard::CardDesc desc;
        // A four-camera event of 20 s with GPS lost from its 12th second; its log; a memo of
        // the front camera in its 6th second.
        const std::string text = "start 2024-05-17 09:30:00\nmodel 21\nlogs none\n"
                                 "log start=0 seconds=20\ngps-outage start=12 seconds=100\n"
                                 "event start=0 pre=5 post=15 fps=5 size=360x240 channels=1234\n"
                                 "memo start=5 channels=1 size=360x240 seconds=1\n";
        ASSERT_EQ(mkcard::ApplyDescText(text, desc), "");
        written_ =
            std::make_unique<mkcard::WrittenCard>(mkcard::WriteCard(desc, dir_->Path() / "card"));
        ASSERT_TRUE(written_->Ok()) << written_->error;
    }
    static void TearDownTestSuite() {
        written_.reset();
        dir_.reset();
    }
    static std::string Root() { return Quoted(written_->root) + " "; }
    static std::string Event() { return Quoted(written_->recordings[0].Channel(0)->data) + " "; }
    static std::string Log() { return Quoted(written_->logs.at(0).path) + " "; }
    std::filesystem::path Pdf(const std::string& name) const { return out_.Path() / name; }

    static std::unique_ptr<test::TempDir> dir_;
    static std::unique_ptr<mkcard::WrittenCard> written_;
    test::TempDir out_;
};

std::unique_ptr<test::TempDir> TrevixToolPrint::dir_;
std::unique_ptr<mkcard::WrittenCard> TrevixToolPrint::written_;

TEST_F(TrevixToolPrint, NinePicturesGiveThreePagesOfFourOrNineOfOneWithEveryLine) {
    const std::string nine = "--kind event --from +0 --to +2 --rate 1 --channels 1,2,3 ";
    test::CommandResult result = RunPrint(Root() + Event() + nine + "--per-page 4 --title " +
                                          "'Incident 17 May' --pdf " + Quoted(Pdf("four.pdf")));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "{\"pages\":3}\n");
    const std::string info =
        Squeezed(test::RunCommand("pdfinfo " + Quoted(Pdf("four.pdf"))).output);
    EXPECT_NE(info.find("Pages: 3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Title: Incident 17 May\n"), std::string::npos) << info;
    EXPECT_NE(test::RunCommand("pdfinfo -meta " + Quoted(Pdf("four.pdf")))
                  .output.find("Recorder ID TRX0000001"),
              std::string::npos);
    EXPECT_TRUE(Shows(PageText(Pdf("four.pdf"), 2), "- 2 / 3 -"));

    result = RunPrint(Root() + Event() + nine + "--per-page 1 --pdf " + Quoted(Pdf("one.pdf")));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "{\"pages\":9}\n");
    const std::string page = PageText(Pdf("one.pdf"), 2);
    for (const char* text : {"Recorder ID",
                             ": TRX0000001",
                             "SD Card ID",
                             ": SD00000001",
                             "File Name",
                             ".vdd",
                             "Frame No.",
                             ": 6/",
                             "Rec Time (Recorder)",
                             ": 2024.05.17(Fri)  09:30:01",
                             "Rec Time (GPS) : 2024.05.17(Fri)  00:30:01",
                             "Acceleration",
                             ": X ",
                             "GPS Coordinate",
                             ": WGS84",
                             "\u00B0",
                             "Speed",
                             " km/h",
                             "Car Pulse",
                             "pulse/sec]",
                             "Car Signal",
                             "- 2 / 9 -"})
        EXPECT_TRUE(Shows(page, text)) << text << "\n" << page;

    // The frame line, white inside it, and the picture in its box.
    const GreyPage grey = RenderPage(Pdf("one.pdf"), 1);
    const PageGeometry geometry{kA4Mm};
    const QRectF frame = geometry.Frame();
    const double middle = frame.center().y();
    EXPECT_LT(grey.DarkestAcross(frame.left() - 0.75, frame.left() + 0.75, middle), 128);
    EXPECT_LT(grey.DarkestAcross(frame.right() - 0.75, frame.right() + 0.75, middle), 128);
    EXPECT_GT(grey.At(frame.left() + 2, middle), 250);
    const QRectF box = geometry.PictureBox(0, 1);
    EXPECT_GT(grey.At(box.left() - 1, box.center().y()), 250);
    const double mean = grey.MeanAround(box.center(), 20);
    EXPECT_GT(mean, 5);
    EXPECT_LT(mean, 245);
}

TEST_F(TrevixToolPrint, LogReportPagesWithAndWithoutFix) {
    // From the 2nd second: the fix; the pictures take their GPS time from the log.
    test::CommandResult result =
        RunPrint(Root() + Log() + "--kind log --from +2 --to +3 --channels 1 --comment " +
                 "'rear collision' --pdf " + Quoted(Pdf("log.pdf")));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "{\"pages\":4}\n");
    const std::string report = PageText(Pdf("log.pdf"), 1);
    for (const char* text : {"Log Report", "Log Time : 2024 / 05 / 17   (Fri)     09 : 30 : 02",
                             "Print Time : ", "Comment < rear collision >", "G-Sensor Graph",
                             "Zoom : +-2 g", "- 1 / 4 -"})
        EXPECT_TRUE(Shows(report, text)) << text << "\n" << report;
    const std::string gps = PageText(Pdf("log.pdf"), 2);
    for (const char* text :
         {"GPS Information", "2024/05/17 00:30:02", "\u00B0", "\" N", "\" E", "Speed ", " km/h [",
          "Altitude ", " m", "Satellite : ", "HDOP : ", "- 2 / 4 -"})
        EXPECT_TRUE(Shows(gps, text)) << text << "\n" << gps;
    const std::string picture = PageText(Pdf("log.pdf"), 3);
    EXPECT_TRUE(Shows(picture, "Rec Time (GPS) : 2024.05.17(Fri)  00:30:02")) << picture;

    // From the 13th second GPS is lost: the placeholders.
    result = RunPrint(Root() + Log() + "--kind log --from +13 --to +13 --channels 1 --pdf " +
                      Quoted(Pdf("nofix.pdf")));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "{\"pages\":3}\n");
    const std::string noFix = PageText(Pdf("nofix.pdf"), 2);
    for (const char* text : {"----/--/-- --:--:--", "-- \u00B0 --' --.--\" -", "Speed - km/h [-]",
                             "Satellite : -/-,  HDOP : -"})
        EXPECT_TRUE(Shows(noFix, text)) << text << "\n" << noFix;
    const std::string noFixPicture = PageText(Pdf("nofix.pdf"), 3);
    for (const char* text : {":  ----.--.--( )  --:--:--", "--\u00B0--' --.--", ": - km/h"})
        EXPECT_TRUE(Shows(noFixPicture, text)) << text << "\n" << noFixPicture;
}

TEST_F(TrevixToolPrint, MemoPageShowsTheDataOfItsPicturesFrameHeader) {
    const test::CommandResult result =
        RunPrint(Root() + Quoted(written_->memos.at(0).audio) + " --kind memo --channels 1 " +
                 "--pdf " + Quoted(Pdf("memo.pdf")));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "{\"pages\":1}\n");
    const std::string page = PageText(Pdf("memo.pdf"), 1);
    for (const char* text : {"Recorder ID : TRX0000001", "SD Card ID : SD00000001", ".jpg",
                             "Frame No. : 1/1", "Rec Time (Recorder) : 2024.05.17(Fri)  09:30:05",
                             "Rec Time (GPS) : 2024.05.17(Fri)  00:30:05", "Acceleration : X ",
                             ": WGS84", " km/h", "pulse/sec]", "Car Signal"})
        EXPECT_TRUE(Shows(page, text)) << text << "\n" << page;
    // The fix and the G values of the header, not the placeholders of a picture without one.
    for (const char* text : {"--\u00B0--'", ": - km/h", "----.--.--", "Z 0.00"})
        EXPECT_FALSE(Shows(page, text)) << text << "\n" << page;
}

TEST_F(TrevixToolPrint, UndecodablePicturesPrintTheNoPictureImageAndAFolderThatCannotBeWritten) {
    // Camera 2's data overwritten with zeros: its index still lists every picture.
    test::TempDir copy;
    std::filesystem::copy(written_->root, copy.Path() / "card",
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path data =
        copy.Path() / "card" /
        std::filesystem::relative(written_->recordings[0].Channel(1)->data, written_->root);
    const auto size = std::filesystem::file_size(data);
    std::ofstream(data, std::ios::binary | std::ios::in | std::ios::out)
        .write(std::string(size, '\0').data(), static_cast<std::streamsize>(size));
    const std::filesystem::path front =
        copy.Path() / "card" /
        std::filesystem::relative(written_->recordings[0].Channel(0)->data, written_->root);
    const test::CommandResult result =
        RunPrint(Quoted(copy.Path() / "card") + " " + Quoted(front) +
                 " --kind event --from +1 --to +1 --channels 2 --pdf " + Quoted(Pdf("none.pdf")));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "{\"pages\":1}\n");
    EXPECT_TRUE(Shows(PageText(Pdf("none.pdf"), 1), "Recorder ID : TRX0000001"));
    const GreyPage grey = RenderPage(Pdf("none.pdf"), 1);
    const QRectF box = PageGeometry{kA4Mm}.PictureBox(0, 1);
    // The grey of the no-picture image, away from its crossed lines.
    EXPECT_NEAR(grey.At(box.center().x(), box.top() + box.height() * 0.2), 128, 3);

    // A folder that does not exist: a message, no file.
    const std::filesystem::path missing = Pdf("missing") / "print.pdf";
    const test::CommandResult refused =
        RunPrint(Root() + Event() + "--kind event --pdf " + Quoted(missing), true);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("could not be written"), std::string::npos) << refused.output;
    EXPECT_FALSE(std::filesystem::exists(Pdf("missing")));

    // Bad options.
    EXPECT_EQ(RunPrint(Root() + Event() + "--kind event --per-page 2 --pdf x.pdf").status, 2);
    EXPECT_EQ(RunPrint(Root() + Event() + "--kind video --pdf x.pdf").status, 2);
}

} // namespace
