// What the user is told of a damaged card: the files a scan read despite their damage, what was
// done about each, and the texts that say so.
#include "catalogue/DamageReport.h"
#include "recorder/InfoAdxFile.h"
#include "recorder/InfoVdxFile.h"
#include "tests/catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace trevix;
using namespace trevix::test;

TEST(DamageReport, ScanOfADamagedCardNamesEachFileWhatWasDoneAndTheTotals) {
    TempDir dir;
    // Four event recordings come before the normal, memo and log lines, so recordings 0 to 3 are
    // events and recording 4 is the normal one. The damage lines name recordings 0, 1 and 2 only,
    // which leaves recording 3 whole.
    const mkcard::WrittenCard card =
        WriteTestCard(dir, RecordingLine("event") + RecordingLine("event") +
                               RecordingLine("event") + RecordingLine("event") +
                               "normal start=300 files=2 seconds=10 fps=1 size=360x240\n"
                               "memo size=360x240 seconds=1\nlog start=0 seconds=60\n"
                               "damage trailer-damaged video=0:1\n"
                               "damage index-missing video=1:1\n"
                               "damage data-cut video=2:1\n");
    // data(i) builds the first-channel data path of recording i in the same P form the report
    // uses, so the pairs compare as plain strings.
    const auto data = [&](int recording) { return P(card.recordings[recording].Channel(0)->data); };
    SearchFixture f;
    ASSERT_TRUE(f.ScanFolder(dir));
    const DamageReport& damage = f.search.LastScan().damage;
    EXPECT_EQ(damage.root, dir.Str());

    // The whole recordings, sound, memo and log are not named.
    std::vector<std::pair<std::string, FileDamage>> found;
    for (const DamagedFile& file : damage.files)
        found.emplace_back(file.path, file.damage);
    // The pairs are sorted so the check does not depend on the order in which the scan met the
    // files.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<std::string, FileDamage>>{
                         {data(0), FileDamage::IndexRebuilt},
                         {data(1), FileDamage::IndexRebuilt},
                         {data(2), FileDamage::RecordingCut}}));
    // Trailer damage and a missing index both end as IndexRebuilt, so two of the three files count
    // as rebuilt indexes and one as a cut recording.
    EXPECT_EQ(DamageSummaryText(damage), "3 damaged files: 2 indexes rebuilt, 1 cut recording");
    std::vector<std::string> lines = DamageDetailLines(damage);
    std::sort(lines.begin(), lines.end());
    // The detail lines name each file relative to the card root, while the report's files carry
    // full paths.
    const auto onCard = [&](int recording) {
        return std::filesystem::relative(card.recordings[recording].Channel(0)->data, dir.Path())
            .string();
    };
    EXPECT_EQ(lines, (std::vector<std::string>{
                         onCard(0) + " \u2013 index rebuilt from the recording",
                         onCard(1) + " \u2013 index rebuilt from the recording",
                         onCard(2) + " \u2013 recording cut short, missing pictures skipped"}));

    // The reader a load uses notes the same of each pair.
    for (const auto& [path, kind] : found) {
        // A fresh reader is made for each path, so no damage flag from an earlier load can carry
        // over.
        CInfoVdxFile file;
        ASSERT_TRUE(file.Load(path));
        EXPECT_EQ(file.m_damage, kind) << path;
    }
    CInfoVdxFile whole;
    ASSERT_TRUE(whole.Load(data(3)));
    EXPECT_EQ(whole.m_damage, FileDamage::None);
    // Recording 4, the normal recording, must have a sound file before that file can be loaded and
    // checked for no damage.
    ASSERT_TRUE(card.recordings[4].audio);
    CInfoAdxFile sound;
    ASSERT_TRUE(sound.Load(P(card.recordings[4].audio->data)));
    EXPECT_EQ(sound.m_damage, FileDamage::None);
}
