/*
 * Exports a generated two-log drive with trevix-tool kml as KML, GPX and CSV, and reads each
 * result back with ogrinfo or Python's csv module. Drive writes the card, loads both logs and
 * counts the samples with a usable fix, keeping the first such sample. Those counts and
 * coordinates are the expected values for the placemarks, the route line, the GPX track and the
 * CSV rows. The export test is skipped when ogrinfo is absent. The refusal test does not need it.
 */
#include "export/KmlText.h"
#include "recorder/InfoLogFile.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace trevix;

namespace {

// Single quotes for the shell; the paths here come from temporary folders.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The tool with settings of its own (the defaults), never the user's.
test::CommandResult RunKml(const std::string& arguments) {
    // One empty settings folder, made once and kept for the whole run. XDG_CONFIG_HOME points the
    // tool at it.
    static const test::TempDir settings;
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand("XDG_CONFIG_HOME=" + Quoted(settings.Path()) + " " +
                            std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool kml " + arguments + " 2>/dev/null");
}

// command -v succeeds only when the shell finds the program.
bool HaveOgrinfo() {
    return test::RunCommand("command -v ogrinfo >/dev/null 2>&1").status == 0;
}

// "Feature Count: N" of a layer as ogrinfo reports it; -1 when the layer is missing.
int FeatureCount(const std::string& file, const std::string& layer) {
    // -ro opens read-only and -so prints only the layer summary, where the feature count appears.
    const std::string summary =
        test::RunCommand("ogrinfo -ro -so " + file + " " + layer + " 2>/dev/null").output;
    std::smatch match;
    if (!std::regex_search(summary, match, std::regex("Feature Count: (\\d+)")))
        return -1;
    return std::stoi(match[1].str());
}

// The coordinate pairs of the first geometry of kind in the layer's features, per part.
std::vector<std::vector<std::pair<double, double>>>
GeometryParts(const std::string& file, const std::string& layer, const std::string& kind) {
    const std::string text =
        test::RunCommand("ogrinfo -ro -q " + file + " " + layer + " 2>/dev/null").output;
    std::vector<std::vector<std::pair<double, double>>> parts;
    // Only the first geometry of that kind is read, up to the end of its line. When no newline
    // follows, npos makes substr take the rest of the text.
    const std::size_t at = text.find(kind);
    if (at == std::string::npos)
        return parts;
    const std::string geometry = text.substr(at, text.find('\n', at) - at);
    // The class excludes parentheses, so each match is an innermost list. MULTILINESTRING ((1 2,3
    // 4),(5 6)) gives two parts: {(1,2),(3,4)} and {(5,6)}.
    static const std::regex part("\\(([-0-9. ,]+)\\)");
    for (auto it = std::sregex_iterator(geometry.begin(), geometry.end(), part);
         it != std::sregex_iterator(); ++it) {
        std::vector<std::pair<double, double>> points;
        std::string list = (*it)[1].str();
        std::size_t start = 0;
        while (start < list.size()) {
            // The last point has no comma after it, so its piece ends at the end of the list.
            const std::size_t end = std::min(list.find(',', start), list.size());
            double x = 0, y = 0;
            // Only the first two numbers are read, so a third value such as altitude is ignored. A
            // piece without two numbers is skipped.
            if (std::sscanf(list.substr(start, end - start).c_str(), "%lf %lf", &x, &y) == 2)
                points.emplace_back(x, y);
            start = end + 1;
        }
        parts.push_back(points);
    }
    return parts;
}

struct Drive {
    test::TempDir card;
    test::TempDir out;
    std::vector<std::filesystem::path> logs;
    // loaded is sized before any Load, so its elements never move afterwards. That keeps firstFix
    // pointing at a sample of loaded[0] or loaded[1] for the life of the Drive.
    std::vector<CInfoLogFile> loaded;
    int fixes = 0;
    const LogSample* firstFix = nullptr;

    Drive() {
        mkcard::CardDesc desc;
        // Two logs: 120 s from the start, and 60 s starting 300 s later.
        EXPECT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\nlog start=0 seconds=120\n"
                                        "log start=300 seconds=60\n",
                                        desc),
                  "");
        const mkcard::WrittenCard written = mkcard::WriteCard(desc, card.Path());
        EXPECT_TRUE(written.Ok()) << written.error;
        loaded.resize(written.logs.size());
        for (std::size_t i = 0; i < written.logs.size(); ++i) {
            logs.push_back(written.logs[i].path);
            // Load is expected to return 1 for each written log.
            EXPECT_EQ(loaded[i].Load(written.logs[i].path.string()), 1);
            for (int s = 0; s < loaded[i].m_nSampleCount; ++s) {
                const LogSample& sample = loaded[i].m_pSamples[static_cast<std::size_t>(s)];
                // Only samples that HasUsableFix accepts count as fixes. Both the route and the
                // GPX track points are checked against this count.
                if (!HasUsableFix(sample))
                    continue;
                ++fixes;
                if (firstFix == nullptr)
                    firstFix = &sample;
            }
        }
    }
    std::string Arguments(const std::string& file) const {
        std::string text;
        for (const auto& log : logs)
            text += Quoted(log) + " ";
        // Every log goes on one command line, then the map type and the output file inside out.
        return text + "--map-type 4 --out " + Quoted(out.Path() / file);
    }
};

// A generated drive of two log files exported as KML and GPX: GDAL's reader finds the layers,
// one placemark per interval, the route line with every fix, and the track with one segment a
// file; the CSV reads back with Python's csv module, a row a sample.
TEST(TrevixToolKml, ExportsAGeneratedDriveThatRealReadersOpen) {
    if (!HaveOgrinfo())
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const Drive drive;
    ASSERT_EQ(drive.logs.size(), 2u);
    ASSERT_NE(drive.firstFix, nullptr);

    const test::CommandResult kml = RunKml(drive.Arguments("drive.kml") + " --interval 30");
    ASSERT_EQ(kml.status, 0);
    const std::string kmlFile = Quoted(drive.out.Path() / "drive.kml");
    std::smatch counts;
    // The point and route-point counts are read from the tool's JSON report.
    ASSERT_TRUE(std::regex_search(kml.output, counts,
                                  std::regex("\"points\":(\\d+),\"routePoints\":(\\d+)\\}")))
        << kml.output;
    // The route must hold every usable fix, and the Pointer layer exactly the placemarks the tool
    // reported.
    EXPECT_EQ(std::stoi(counts[2].str()), drive.fixes);
    EXPECT_EQ(FeatureCount(kmlFile, "Pointer"), std::stoi(counts[1].str()));
    EXPECT_GE(FeatureCount(kmlFile, "Pointer"), 2 + 3); // 120 s and 60 s at 30 s spacing
    EXPECT_EQ(FeatureCount(kmlFile, "Route"), 1);
    const auto line = GeometryParts(kmlFile, "Route", "LINESTRING");
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(static_cast<int>(line[0].size()), drive.fixes);
    // KML writes longitude before latitude, so the first pair is (dLon, dLat) of the first fix.
    EXPECT_NEAR(line[0][0].first, drive.firstFix->dLon, 1e-6);
    EXPECT_NEAR(line[0][0].second, drive.firstFix->dLat, 1e-6);

    ASSERT_EQ(RunKml(drive.Arguments("drive.gpx") + " --format gpx").status, 0);
    const std::string gpxFile = Quoted(drive.out.Path() / "drive.gpx");
    EXPECT_EQ(FeatureCount(gpxFile, "tracks"), 1);
    EXPECT_EQ(FeatureCount(gpxFile, "track_points"), drive.fixes);
    const auto track = GeometryParts(gpxFile, "tracks", "MULTILINESTRING");
    // One track segment per log file: two.
    ASSERT_EQ(track.size(), 2u);
    EXPECT_NEAR(track[0][0].first, drive.firstFix->dLon, 1e-6);

    ASSERT_EQ(RunKml(drive.Arguments("drive.csv") + " --format csv").status, 0);
    // Python prints the row count, the column count, the first row's file column and the number of
    // rows with gps_valid equal to 1.
    const test::CommandResult rows = test::RunCommand(
        "python3 -c 'import csv,sys; r=list(csv.DictReader(open(sys.argv[1], newline=\"\", "
        "encoding=\"utf-8\"))); print(len(r), len(r[0]), r[0][\"file\"], "
        "sum(1 for x in r if x[\"gps_valid\"]==\"1\"))' " +
        Quoted(drive.out.Path() / "drive.csv"));
    ASSERT_EQ(rows.status, 0);
    const int samples = drive.loaded[0].m_nSampleCount + drive.loaded[1].m_nSampleCount;
    // There is one row per sample of both logs, 19 columns, and the first row is named by the
    // first log's stem.
    EXPECT_EQ(rows.output, std::to_string(samples) + " 19 " + drive.logs[0].stem().string() + " " +
                               std::to_string(drive.fixes) + "\n");
}

TEST(TrevixToolKml, RefusesBadChoicesAndUnwritableTargets) {
    const Drive drive;
    // An interval of 31 is refused with 2 while 30 is accepted. 0x1000000 is one past 0xFFFFFF. An
    // unknown format is refused too.
    EXPECT_EQ(RunKml(drive.Arguments("a.kml") + " --interval 31").status, 2);
    EXPECT_EQ(RunKml(drive.Arguments("a.kml") + " --color 0x1000000").status, 2);
    EXPECT_EQ(RunKml(drive.Arguments("a.kml") + " --format shp").status, 2);
    const test::CommandResult missing =
        RunKml(Quoted(drive.logs[0]) + " --out " + Quoted(drive.out.Path() / "no/such/a.kml"));
    EXPECT_EQ(missing.status, 1);
    // A failed export creates no part of the missing output path.
    EXPECT_FALSE(std::filesystem::exists(drive.out.Path() / "no"));
}

} // namespace
