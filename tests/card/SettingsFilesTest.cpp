/*
 * Checks how the card's config files are read and written: set.ini for each settings family,
 * sdid.ini, time.ini and system.ini. Lines and Row build the expected text with CR LF by default.
 * FourChannelDefaults holds the default table the four-channel versions share, and WriteCard makes
 * a whole card of a model with mkcard. Written text is compared byte for byte, so key order,
 * section placement and line ends are all part of what is checked. The tests also load back what
 * was saved, show that bad or unreadable input loads as defaults, and show that a failed write
 * leaves the old file whole and names the file that failed.
 */
#include "card/SettingsFiles.h"
#include "catalogue/MgrDBSearch.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

using namespace trevix;

namespace {

// Lines joined with the line end, one after the last line too.
std::string Lines(std::initializer_list<std::string> lines, std::string_view end = "\r\n") {
    // An empty list gives an empty string. Every line, the last included, ends with end.
    std::string text;
    for (const std::string& line : lines)
        text += line + std::string(end);
    return text;
}

// "KEY1=value" .. "KEYn=value" as the lines of one table row.
std::string Row(const std::string& key, int cameras, const std::string& value,
                std::string_view end = "\r\n") {
    // Keys are numbered from 1, so Row("PREFIELD", 4, "4") gives PREFIELD1=4 through PREFIELD4=4.
    std::string text;
    for (int camera = 1; camera <= cameras; ++camera)
        text += key + std::to_string(camera) + "=" + value + std::string(end);
    return text;
}

// The [SET] table is common to versions 1 to 3 of the four-channel family, which differ here only
// in TRGSET and SDFORMAT. Callers append GCONF and the [SDINFO] section themselves.
std::string FourChannelDefaults(std::string_view trigger, std::string_view sdFormat) {
    return Lines({"[SET]", "USECHANNEL1=1", "USECHANNEL2=0", "USECHANNEL3=0", "USECHANNEL4=0",
                  "RECINGMODE1=1", "RECINGMODE2=3", "RECINGMODE3=3", "RECINGMODE4=3",
                  "MAXFILENUM=3000", "MEMOCAMERA=1"}) +
           Row("PREFIELD", 4, "4") + Row("POSTFIELD", 4, "4") + Row("PRERECINT", 4, "10") +
           Row("POSTRECINT", 4, "10") + Row("VIDEOQUALITY", 4, "3") + Row("PRERECTIME", 4, "15") +
           Row("POSTRECTIME", 4, "5") +
           Lines({"CARPULSETYPE=-1",
                  "RECMOD=2",
                  "RECAUDIO=1",
                  "TRGSET=" + std::string(trigger),
                  "ACCSEN=5",
                  "ACCSENX=2",
                  "ACCSENY=2",
                  "ACCSENZ=2",
                  "SEN2X=2",
                  "SEN2Y=2",
                  "SEN2Z=2",
                  "SEN1X=03,00,00,00,00",
                  "SEN1Y=03,00,00,00,00",
                  "SEN1Z=03,00,00,00,00",
                  "BEEPRECORD=1",
                  "SDFORMAT=" + std::string(sdFormat),
                  "MEMORECMODE=0",
                  "MEMOINTERVAL=10",
                  "SYNCCAM1=0",
                  "SYNCCAM2=0",
                  "SYNCCAM4=0",
                  "SYNCBLNKR=0",
                  "SYNCBLNKL=0",
                  "SYNCHAZARD=0",
                  "EVENTRECPER=0",
                  "GPSRECTIME=24"});
}

// A fixed card size and clock make loads repeatable. The clock is what a load puts into manualTime
// when no time is set, as the defaults comparison below relies on.
SettingsLoadContext LoadContext() {
    SettingsLoadContext context;
    context.cardMegabytes = 4096;
    context.now = {2024, 3, 5, 7, 8, 9};
    return context;
}

// ApplyDescText returns an empty string on success, so comparing with "" prints the parse error if
// the description is rejected. Automatic logs are off, so the card holds only what the description
// asks for.
mkcard::WrittenCard WriteCard(const test::TempDir& card, int model) {
    mkcard::CardDesc desc;
    desc.autoLogs = false;
    EXPECT_EQ(mkcard::ApplyDescText("model " + std::to_string(model) +
                                        "\ncarpulse 4\nsdid AB12\n"
                                        "event pre=2 post=1 fps=5 size=360x240 channels=13 "
                                        "audio=none\n",
                                    desc),
              "");
    return mkcard::WriteCard(desc, card.Path());
}

} // namespace

TEST(SettingsFiles, DefaultWriterWritesEachFamilysTableInOrder) {
    const test::TempDir card;
    const std::string setIni = card.Str() + "/config/set.ini";

    // The three-channel table has no PREFIELD or POSTFIELD rows and no SDINFO section. It carries
    // MAXEVENTNUM, which the four-channel tables lack.
    ASSERT_TRUE(WriteDefaultSettings(SettingsFamily::ThreeChannel, card.Str()).ok);
    EXPECT_EQ(test::ReadFile(setIni),
              Lines({"[SET]", "USECHANNEL1=1", "USECHANNEL2=0", "USECHANNEL3=0"}) +
                  Row("RECINGMODE", 3, "1") + Row("PRERECINT", 3, "10") +
                  Row("POSTRECINT", 3, "10") + Row("VIDEOQUALITY", 3, "3") +
                  Row("PRERECTIME", 3, "15") + Row("POSTRECTIME", 3, "5") +
                  Lines({"CARPULSETYPE=-1", "RECMOD=2", "RECAUDIO=1", "MAXEVENTNUM=0", "TRGSET=3",
                         "ACCSEN=5", "ACCSENX=2", "ACCSENY=2", "ACCSENZ=2"}));

    const std::pair<SettingsFamily, std::string> fourChannel[] = {
        {SettingsFamily::FourChannelV1,
         FourChannelDefaults("3", "1") + "[SDINFO]\r\nVERSIONID=1\r\n"},
        {SettingsFamily::FourChannelV2,
         FourChannelDefaults("34", "1") + "GCONF=1\r\n[SDINFO]\r\nVERSIONID=2\r\n"},
        {SettingsFamily::FourChannelV3,
         FourChannelDefaults("34", "0") + "GCONF=1\r\n[SDINFO]\r\nVERSIONID=3\r\n"}};
    for (const auto& [family, expected] : fourChannel) {
        // Removing set.ini makes each family write a fresh file with CR LF ends, so one family's
        // keys cannot survive into the next comparison.
        std::filesystem::remove(setIni);
        ASSERT_TRUE(WriteDefaultSettings(family, card.Str()).ok);
        EXPECT_EQ(test::ReadFile(setIni), expected) << static_cast<int>(family);
    }

    // Into an existing file: known keys change in place, other keys and the file's line ends stay.
    card.Write("config/set.ini", "[SET]\nRECAUDIO=0\nOWN=7\n");
    ASSERT_TRUE(WriteDefaultSettings(SettingsFamily::ThreeChannel, card.Str()).ok);
    const std::string text = test::ReadFile(setIni);
    // RECAUDIO is rewritten where it stood, and OWN stays after it. Keys the file lacked are
    // appended in table order, all ending with the file's own LF.
    EXPECT_TRUE(text.starts_with("[SET]\nRECAUDIO=1\nOWN=7\nUSECHANNEL1=1\n")) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(SettingsFiles, SaveRewritesSetAndSdinfoAndKeepsTheRestOfTheFile) {
    const test::TempDir card;
    // The file has a comment line, a section before [SET], a blank line, an unknown key, a stale
    // VERSIONID and a section after [SDINFO]. The saved text shows what happens to each.
    card.Write("config/set.ini", "; notes\n[OTHER]\nA=1\n\n[SET]\nUSECHANNEL1=0\nGCONF=1\nOWN=7\n"
                                 "[SDINFO]\nVERSIONID=9\n[TAIL]\nB=2\n");
    CRecorderSettings settings =
        LoadRecorderSettings(SettingsFamily::FourChannelV2, card.Str(), LoadContext());
    settings.SetRecordingMode(1, kEventMode);
    settings.SetMemo(3, true);
    settings.SetResolution(kResolution720x240);
    RecorderSettingValues& v = settings.Values();
    v.videoQuality = 2;
    v.carPulseType = 2;
    v.writingMode = kOneTime;
    v.recordAudio = false;
    v.manualSwitchTrigger = false;
    v.simpleMode = false;
    v.axisLevels = {0, 1, 4};
    v.triggerBeep = false;
    v.startTimeMemo = v.intervalMemo = true;
    v.memoInterval = 30;
    v.cameras[0].detectionOutput = 5;
    v.cameras[1].detectionOutput = 2;
    v.cameras[3].detectionOutput = 4;
    v.blinkerRightOutput = 1;
    v.blinkerLeftOutput = 2;
    v.hazardOutput = 5;
    v.gpsRecordHours = 168;
    ASSERT_TRUE(SaveRecorderSettings(settings, card.Str(), {}).ok);

    const std::string n = "\n";
    // [SET] and [SDINFO] are moved to the end after [TAIL], while the other sections and the
    // comment keep their order. OWN, which was inside [SET], is not written back, and LF ends
    // follow the original file. Each axis writes its ACCSEN, SEN2 and SEN1 keys together; the SEN1
    // text is the level plus one in two digits, so levels 0, 1 and 4 give 01, 02 and 05.
    const std::string expected =
        Lines({"; notes", "[OTHER]", "A=1", "", "[TAIL]", "B=2", "[SET]", "USECHANNEL1=0",
               "USECHANNEL2=1", "USECHANNEL3=0", "USECHANNEL4=1", "RECINGMODE1=1", "RECINGMODE2=2",
               "RECINGMODE3=3", "RECINGMODE4=3", "MAXFILENUM=2000", "MEMOCAMERA=9"},
              n) +
        Row("PREFIELD", 4, "3", n) + Row("POSTFIELD", 4, "3", n) + Row("PRERECINT", 4, "30", n) +
        Row("POSTRECINT", 4, "30", n) + Row("VIDEOQUALITY", 4, "2", n) +
        Row("PRERECTIME", 4, "15", n) + Row("POSTRECTIME", 4, "5", n) +
        Lines({"CARPULSETYPE=2",
               "RECMOD=1",
               "RECAUDIO=0",
               "TRGSET=32",
               "ACCSEN=4",
               "ACCSENX=0",
               "SEN2X=0",
               "SEN1X=01,00,00,00,00",
               "ACCSENY=1",
               "SEN2Y=1",
               "SEN1Y=02,00,00,00,00",
               "ACCSENZ=4",
               "SEN2Z=4",
               "SEN1Z=05,00,00,00,00",
               "BEEPRECORD=0",
               "SDFORMAT=1",
               "MEMORECMODE=3",
               "MEMOINTERVAL=30",
               "SYNCCAM1=5",
               "SYNCCAM2=2",
               "SYNCCAM4=4",
               "SYNCBLNKR=1",
               "SYNCBLNKL=2",
               "SYNCHAZARD=5",
               "EVENTRECPER=30",
               "GPSRECTIME=168",
               "GCONF=1",
               "[SDINFO]",
               "VERSIONID=2"},
              n);
    EXPECT_EQ(test::ReadFile(card.Path() / "config/set.ini"), expected);

    // What was saved loads back as it was (the axis levels of version 2 from SEN1X ..).
    RecorderSettingValues reloaded =
        LoadRecorderSettings(SettingsFamily::FourChannelV2, card.Str(), LoadContext()).Values();
    // Versions 2 and 3 write TRGSET with bit 0 clear, and the share derived from the modes.
    reloaded.gSensorTrigger = v.gSensorTrigger;
    reloaded.eventRecordShare = v.eventRecordShare;
    // Apart from the two fields copied over above, every value survives the save and the reload
    // unchanged.
    EXPECT_EQ(reloaded, v);

    // Version 1 deletes GCONF with the section; the three-channel family writes no SDINFO.
    ASSERT_TRUE(
        SaveRecorderSettings(CRecorderSettings(SettingsFamily::FourChannelV1), card.Str(), {}).ok);
    std::string text = test::ReadFile(card.Path() / "config/set.ini");
    EXPECT_EQ(text.find("GCONF"), std::string::npos);
    EXPECT_NE(text.find("[SDINFO]\nVERSIONID=1\n"), std::string::npos);
    ASSERT_TRUE(
        SaveRecorderSettings(CRecorderSettings(SettingsFamily::ThreeChannel), card.Str(), {}).ok);
    text = test::ReadFile(card.Path() / "config/set.ini");
    EXPECT_EQ(text.find("SDINFO"), std::string::npos);
    // A default three-channel save writes MAXEVENTNUM=1000, where WriteDefaultSettings wrote 0 for
    // the same family.
    EXPECT_TRUE(text.ends_with("RECAUDIO=1\nMAXEVENTNUM=1000\nTRGSET=3\nACCSEN=5\nACCSENX=2\n"
                               "ACCSENY=2\nACCSENZ=2\n"))
        << text;
}

TEST(SettingsFiles, SaveWritesIdentifierClockAndSystemFiles) {
    const test::TempDir card;
    const std::filesystem::path config = card.Path() / "config";
    CRecorderSettings settings(SettingsFamily::FourChannelV1);
    settings.Values().cardId = "  AB12";
    settings.Values().manualTimeSetting = true;
    settings.Values().manualTime = {2024, 3, 5, 7, 8, 9};
    settings.Values().videoStandard = VideoStandard::Pal;
    // The identifier is written trimmed, after a UTF-8 byte order mark and with no line end.
    // time.ini is written only because manualTimeSetting is set, and vendor 1 writes no
    // system.ini.
    ASSERT_TRUE(SaveRecorderSettings(settings, card.Str(), {.vendor = 1}).ok);
    EXPECT_EQ(test::ReadFile(config / "sdid.ini"), "\xEF\xBB\xBFsdid=AB12");
    EXPECT_EQ(test::ReadFile(config / "time.ini"), "[SET]\r\nLOCALTIME=2024.03.05;07:08:09\r\n");
    EXPECT_FALSE(std::filesystem::exists(config / "system.ini"));

    settings.Values().cardId = "   ";
    settings.Values().manualTimeSetting = false;
    // A blank identifier and manual time turned off remove sdid.ini and time.ini. Vendor 0 writes
    // system.ini with the offset in minutes, so 9 × 3600 seconds gives 540.
    ASSERT_TRUE(
        SaveRecorderSettings(settings, card.Str(), {.vendor = 0, .utcOffsetSeconds = 9 * 3600}).ok);
    EXPECT_FALSE(std::filesystem::exists(config / "sdid.ini"));
    EXPECT_FALSE(std::filesystem::exists(config / "time.ini"));
    EXPECT_EQ(test::ReadFile(config / "system.ini"),
              "[system]\r\ntimezone=540\r\nvideostd=pal\r\n");
    // Negative offsets keep their sign: -(3 × 3600 + 30 × 60) seconds is -12600 seconds, which is
    // -210 minutes.
    EXPECT_EQ(TimeZoneMinutes(-(3 * 3600 + 30 * 60)), -210);
}

TEST(SettingsFiles, BadFilesLoadAsDefaultsAndAFolderInTheWayFailsTheSave) {
    const test::TempDir card;
    // UTF-16 with CR LF: valid values are taken, values outside their lists give defaults.
    const std::string text = "\xFF\xFE"
                             "[set]\r\nRECINGMODE1=2\r\nUSECHANNEL2=1\r\nRECINGMODE2=2\r\n"
                             "PRERECINT1=7\r\nCARPULSETYPE=9\r\nACCSEN=12\r\nSEN2X=5\r\n"
                             "SEN2Y=0\r\nMEMOINTERVAL=abc\r\nUNKNOWN=1\r\n";
    std::string utf16;
    utf16 += text.substr(0, 2);
    // Following each byte after the FF FE mark with a zero byte gives little-endian UTF-16 for
    // this ASCII text.
    for (const char c : text.substr(2))
        utf16 += std::string{c, '\0'};
    card.Write("config/set.ini", utf16);
    // The identifier file lacks the sdid= key, so cardId loads empty.
    card.Write("config/sdid.ini", "no identifier");
    const RecorderSettingValues v =
        LoadRecorderSettings(SettingsFamily::FourChannelV1, card.Str(), LoadContext()).Values();
    EXPECT_EQ(v.cameras[0].recordingMode, kEventMode);
    EXPECT_TRUE(v.cameras[1].inUse);
    EXPECT_EQ(v.cameras[1].recordingMode, kEventMode);
    EXPECT_EQ(v.frameRate, 10);
    EXPECT_EQ(v.carPulseType, -1);
    EXPECT_EQ(v.sensitivity, 2);
    EXPECT_TRUE(v.simpleMode);
    EXPECT_EQ(v.axisLevels, (std::array{2, 0, 2}));
    EXPECT_EQ(v.memoInterval, 10);
    EXPECT_EQ(v.cardId, "");

    // set.ini is a folder: the defaults load, and the save reports that it could not write.
    std::filesystem::remove(card.Path() / "config/set.ini");
    // A folder with the file's name cannot be read or replaced as a file.
    std::filesystem::create_directories(card.Path() / "config/set.ini");
    CRecorderSettings defaults(SettingsFamily::FourChannelV1);
    // The load fills manualTime from the context clock, so the expected defaults need the same
    // time to compare equal.
    defaults.Values().manualTime = LoadContext().now;
    EXPECT_EQ(
        LoadRecorderSettings(SettingsFamily::FourChannelV1, card.Str(), LoadContext()).Values(),
        defaults.Values());
    const SettingsWriteResult result = SaveRecorderSettings(defaults, card.Str(), {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedFile, card.Path() / "config/set.ini");

    // A card pulled out: nothing is made in its place.
    EXPECT_FALSE(SaveRecorderSettings(defaults, (card.Path() / "gone").string(), {}).ok);
    EXPECT_FALSE(std::filesystem::exists(card.Path() / "gone"));
}

TEST(SettingsFiles, FailedWriteLeavesTheOldFileWhole) {
    const test::TempDir folder;
    const std::filesystem::path root = folder.Path() / "card";
    const test::SmallDisk disk(root, "64k");
    // Mounting the small disk needs root, and root ignores a read-only folder's mode. So without a
    // disk, only a process that is not root can make the write fail.
    if (!disk.Mounted() && ::geteuid() == 0)
        GTEST_SKIP() << "needs a small disk (root) or a read-only folder (not root)";
    ASSERT_TRUE(WriteDefaultSettings(SettingsFamily::FourChannelV1, root.string()).ok);
    const std::string before = test::ReadFile(root / "config/set.ini");
    if (disk.Mounted())
        disk.Fill();
    else
        ::chmod((root / "config").c_str(), 0555);

    CRecorderSettings settings(SettingsFamily::FourChannelV1);
    settings.SetRecordingMode(1, kNormalMode);
    const SettingsWriteResult result = SaveRecorderSettings(settings, root.string(), {});
    ::chmod((root / "config").c_str(), 0755);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedFile, root / "config/set.ini");
    EXPECT_EQ(test::ReadFile(root / "config/set.ini"), before);
    // Only set.ini remains in config, so the failed save leaves no extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "config"), {}), 1);
}

TEST(SettingsFiles, ReadsCardsOfEveryModelAndTheScanReadsTheSave) {
    // Every model maps to a family through FamilyOfModel. The same card description gives the same
    // camera, timing and audio values for all of them, while model 20 differs in resolution, card
    // id and event limit.
    for (const int model : {20, 21, 22, 23, 24}) {
        SCOPED_TRACE(model);
        const test::TempDir card;
        ASSERT_TRUE(WriteCard(card, model).Ok());
        const SettingsFamily family = *FamilyOfModel(model);
        CRecorderSettings settings = LoadRecorderSettings(family, card.Str(), LoadContext());
        const RecorderSettingValues& v = settings.Values();
        EXPECT_TRUE(v.cameras[0].inUse && v.cameras[2].inUse && !v.cameras[1].inUse);
        EXPECT_EQ(v.cameras[2].recordingMode, kEventMode);
        EXPECT_EQ(v.cameras[2].preEventSeconds, 2);
        EXPECT_EQ(v.cameras[2].postEventSeconds, 1);
        EXPECT_EQ(v.frameRate, 5);
        EXPECT_EQ(v.carPulseType, 4);
        EXPECT_FALSE(v.recordAudio);
        EXPECT_EQ(v.resolution, model == 20 ? kResolution720x480 : kResolution720x240);
        EXPECT_EQ(v.cardId, model == 20 ? "" : "AB12");
        EXPECT_EQ(v.maxEventCount, model == 20 ? kNoEventLimit : 0);

        settings.SetRecordingMode(1, kNormalMode);
        settings.SetInUse(1, true); // the three-channel family's "Use" box
        settings.SetRecordingMode(2, kModeOff);
        settings.SetInUse(2, false);
        settings.Values().carPulseType = 1;
        ASSERT_TRUE(SaveRecorderSettings(settings, card.Str(), {}).ok);
        // ReadCardChannelSettings reads the saved card on its own, so this checks that the written
        // file is readable by the catalogue scan, not only by the loader.
        const CardChannelSettings scanned = ReadCardChannelSettings(card.Str());
        EXPECT_EQ(scanned.useChannel, (std::array<int, 4>{1, 1, 0, model == 20 ? 1 : 0}));
        EXPECT_EQ(scanned.carPulseType, 1);
    }
}
