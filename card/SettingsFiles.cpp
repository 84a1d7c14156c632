/*
 * Reads and writes the recorder's settings files on a card: set.ini with its SET and SDINFO
 * sections, sdid.ini, time.ini and system.ini. Loading reads each key through SectionReader, which
 * keeps a value only when the dialog's list offers it or it lies in range, and otherwise takes the
 * default; the values then go to CRecorderSettings. Saving turns a CRecorderSettings into an
 * ordered KeyList of SET keys and rewrites set.ini, then the card identifier, the manual clock and
 * system.ini, in that order. A save stops at the first file that fails and returns that file's
 * path.
 */
#include "card/SettingsFiles.h"

#include "platform/ProfileStore.h"
#include "recorder/CardLayout.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace trevix {
namespace {

// Section names; SDINFO is written only for the four-channel families.
constexpr std::string_view kSet = "SET";
constexpr std::string_view kSdInfo = "SDINFO";
constexpr std::string_view kSystem = "system";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Prefix of the one line of sdid.ini. The load compares it without regard to case.
constexpr std::string_view kSdidKey = "sdid=";
// The recorder's files are written with the line ends of the profile functions it was made for.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMaxTextChars = 260;
// An sdid.ini larger than this reads as holding no identifier, and the read never takes more than
// this many bytes.
constexpr std::uintmax_t kMaxSdidBytes = 4096;
// From this card size on, RECMINUTE defaults to 120 minutes instead of 60.
constexpr std::uint64_t kLongRecordingCardMegabytes = 1500;
// Times and sizes of the per-camera records have no list: any count is kept.
constexpr int kAnyCount = std::numeric_limits<int>::max();

// Cameras are 0-based and keys 1-based, so Numbered("USECHANNEL", 0) gives USECHANNEL1.
std::string Numbered(std::string_view key, int camera) {
    return std::string(key) + std::to_string(camera + 1);
}

bool Contains(std::span<const int> entries, int value) {
    return std::find(entries.begin(), entries.end(), value) != entries.end();
}

// Values of one section of a read file, with the checks the dialog's lists make.
class SectionReader {
public:
    SectionReader(const ProfileDocument& document, std::string_view section)
        : document_(document), section_(section) {}

    // A missing or empty value reads as absent, as the profile integer read has it.
    std::optional<int> Int(std::string_view key) const {
        const auto value = document_.Value(section_, key);
        if (!value || value->empty())
            return std::nullopt;
        return ParseProfileInt(*value);
    }
    // Keeps the value only when it is one of the list's stored values. A missing value, or one the
    // list lacks, gives fallback, so the dialog never has to show an entry its list does not hold.
    int OneOf(std::string_view key, std::span<const int> entries, int fallback) const {
        const auto value = Int(key);
        return value && Contains(entries, *value) ? *value : fallback;
    }
    // Both bounds are inclusive. With high set to kAnyCount, only negative values fall back.
    int InRange(std::string_view key, int low, int high, int fallback) const {
        const auto value = Int(key);
        return value && *value >= low && *value <= high ? *value : fallback;
    }
    // Only 0 and 1 count; any other number, such as 2, reads as fallback.
    bool Flag(std::string_view key, bool fallback) const {
        return InRange(key, 0, 1, fallback ? 1 : 0) != 0;
    }
    // A missing key reads as empty text, and longer values are cut to kMaxTextChars.
    std::string Text(std::string_view key) const {
        return CutToBuffer(document_.Value(section_, key).value_or(""), kMaxTextChars);
    }

private:
    const ProfileDocument& document_;
    std::string_view section_;
};

// Gives the value of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The axis level of a SEN1 record "LL,00,00,00,00": the low three bits of its first byte,
// minus 1; nothing when the record does not start with a hexadecimal byte or the level is
// outside 0 .. 4.
std::optional<int> AxisLevelOfRecord(std::string_view record) {
    if (record.empty() || HexDigit(record[0]) < 0)
        return std::nullopt;
    int byte = HexDigit(record[0]);
    // The second digit is optional: "3" and "03" both give byte 3.
    if (record.size() > 1 && HexDigit(record[1]) >= 0)
        byte = byte * 16 + HexDigit(record[1]);
    // Worked example: the default record "03,00,00,00,00" has byte 0x03, low bits 3 and level 2. A
    // byte of 0x08 gives -1 and is rejected.
    const int level = (byte & 0x07) - 1;
    if (level < 0 || level > kMaxSensorLevel)
        return std::nullopt;
    return level;
}

// Fills only the first cameras entries; the fourth entry of a three-channel family keeps its
// struct defaults.
void LoadCameras(const SectionReader& set, int cameras, RecorderSettingValues& v) {
    for (int camera = 0; camera < cameras; ++camera) {
        CameraSettings& c = v.cameras[static_cast<std::size_t>(camera)];
        // Camera 1 defaults to in use and normal mode, and it can never load as off because its
        // list lacks kModeOff. The other cameras default to unused and off.
        const bool first = camera == 0;
        c.inUse = set.Flag(Numbered("USECHANNEL", camera), first);
        c.recordingMode =
            first ? set.OneOf(Numbered("RECINGMODE", camera), kFirstCameraModes, kNormalMode)
                  : set.OneOf(Numbered("RECINGMODE", camera), kCameraModes, kModeOff);
        c.preEventSeconds = set.InRange(Numbered("PRERECTIME", camera), 0, kAnyCount, 15);
        c.postEventSeconds = set.InRange(Numbered("POSTRECTIME", camera), 0, kAnyCount, 5);
        c.preEventKilobytes = set.InRange(Numbered("PRESIZE", camera), 0, kAnyCount, 32);
        c.postEventKilobytes = set.InRange(Numbered("POSTSIZE", camera), 0, kAnyCount, 32);
    }
    // MEMOCAMERA holds one bit per camera, with bit 0 for camera 1. Mask 5 marks cameras 1 and 3,
    // and a value outside 0 .. 15 falls back to 1, which marks camera 1 alone.
    const int memoCameras = set.InRange("MEMOCAMERA", 0, 15, 1);
    for (int camera = 0; camera < cameras; ++camera)
        v.cameras[static_cast<std::size_t>(camera)].memo = (memoCameras >> camera & 1) != 0;
    // Only four-camera families carry SYNCCAM keys. Index 2 is skipped because camera 3 offers no
    // choice, so its detectionOutput stays 0.
    if (cameras == 4)
        for (int camera : {0, 1, 3})
            v.cameras[static_cast<std::size_t>(camera)].detectionOutput =
                set.OneOf(Numbered("SYNCCAM", camera), DetectionOutputsOf(camera), 0);
}

void LoadSensor(const SectionReader& set, SettingsFamily family, RecorderSettingValues& v) {
    // TRGSET gets no range check. When it is missing it reads as 3, with both triggers on, and
    // only bits 0 and 1 are used.
    const int triggers = set.Int("TRGSET").value_or(3);
    v.gSensorTrigger = (triggers & 1) != 0;
    v.manualSwitchTrigger = (triggers & 2) != 0;
    // ACCSEN keeps simple mode in bit 0 and the sensitivity above it, so 0 .. 9 covers levels 0 ..
    // 4. The default 5 means simple mode at level 2.
    const int sensitivity = set.InRange("ACCSEN", 0, kMaxSensorLevel * 2 + 1, 5);
    v.simpleMode = (sensitivity & 1) != 0;
    v.sensitivity = sensitivity >> 1;
    static constexpr std::array<std::string_view, 3> kAxes = {"X", "Y", "Z"};
    for (std::size_t axis = 0; axis < kAxes.size(); ++axis) {
        int& level = v.axisLevels[axis];
        const std::string suffix(kAxes[axis]);
        // Each family keeps its axis levels under different keys: version 2 in the SEN1 records,
        // the three-channel family in ACCSENX .. Z, and versions 1 and 3 in SEN2X .. Z. Every axis
        // defaults to 2.
        if (family == SettingsFamily::FourChannelV2)
            level = AxisLevelOfRecord(set.Text("SEN1" + suffix)).value_or(2);
        else if (family == SettingsFamily::ThreeChannel)
            level = set.InRange("ACCSEN" + suffix, 0, kMaxSensorLevel, 2);
        else
            level = set.InRange("SEN2" + suffix, 0, kMaxSensorLevel, 2);
    }
}

// The identifier of sdid.ini: the text after "sdid=" up to the first line end; empty when
// the file is missing, too large or holds no identifier.
std::string ReadCardId(const std::string& path) {
    std::error_code error;
    // A missing, unreadable or over-size file gives an empty identifier rather than an error.
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMaxSdidBytes || error)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(kMaxSdidBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount trims the buffer to the bytes the file held.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::string_view text = bytes;
    // Skips a leading UTF-8 byte order mark, the same mark the save writes.
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    if (!EqualsNoCase(text.substr(0, kSdidKey.size()), kSdidKey))
        return {};
    text.remove_prefix(kSdidKey.size());
    // The identifier ends at the first CR, LF or NUL, or else at the end of the text:
    // "sdid=AB12\r\n" gives "AB12".
    return std::string(text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3))));
}

// Keys and values of section SET in the order they are written.
class KeyList {
public:
    // Entries keep their insertion order, and WriteInto hands them to the document in that order.
    void Add(std::string key, std::string value) {
        entries_.emplace_back(std::move(key), std::move(value));
    }
    void Add(std::string key, int value) { Add(std::move(key), std::to_string(value)); }
    // KEY1 .. KEYn, one value per camera.
    template <typename ValueOf>
    void PerCamera(std::string_view key, int cameras, ValueOf valueOf) {
        for (int camera = 0; camera < cameras; ++camera)
            Add(Numbered(key, camera), valueOf(camera));
    }
    void WriteInto(ProfileDocument& document) const {
        for (const auto& [key, value] : entries_)
            document.Set(kSet, key, value);
    }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

// Keys for a card without settings. The three-channel family stops after the ACCSEN axis keys, so
// it gets none of the four-channel keys.
KeyList DefaultKeys(SettingsFamily family) {
    const bool four = IsFourChannel(family);
    const int cameras = CameraCountOf(family);
    KeyList keys;
    keys.PerCamera("USECHANNEL", cameras, [](int c) { return c == 0 ? 1 : 0; });
    // The three-channel recorder starts with every camera in normal mode, the others with the
    // cameras after the first off.
    keys.PerCamera("RECINGMODE", cameras, [four](int c) { return c == 0 || !four ? 1 : 3; });
    if (four) {
        keys.Add("MAXFILENUM", 3000);
        keys.Add("MEMOCAMERA", 1);
        keys.PerCamera("PREFIELD", cameras, [](int) { return kResolution720x480; });
        keys.PerCamera("POSTFIELD", cameras, [](int) { return kResolution720x480; });
    }
    keys.PerCamera("PRERECINT", cameras, [](int) { return 10; });
    keys.PerCamera("POSTRECINT", cameras, [](int) { return 10; });
    keys.PerCamera("VIDEOQUALITY", cameras, [](int) { return 3; });
    keys.PerCamera("PRERECTIME", cameras, [](int) { return 15; });
    keys.PerCamera("POSTRECTIME", cameras, [](int) { return 5; });
    keys.Add("CARPULSETYPE", -1);
    keys.Add("RECMOD", kOverwrite);
    keys.Add("RECAUDIO", 1);
    if (!four)
        keys.Add("MAXEVENTNUM", 0);
    // TRGSET comes from a CRecorderSettings built with the family's defaults, so the default
    // trigger encoding is derived in one place.
    keys.Add("TRGSET", CRecorderSettings(family).TriggerSet());
    keys.Add("ACCSEN", 5);
    for (const char* key : {"ACCSENX", "ACCSENY", "ACCSENZ"})
        keys.Add(key, 2);
    if (!four)
        return keys;
    for (const char* key : {"SEN2X", "SEN2Y", "SEN2Z"})
        keys.Add(key, 2);
    // AxisLevelOfRecord reads this record back as level 2, which matches the SEN2 defaults.
    for (const char* key : {"SEN1X", "SEN1Y", "SEN1Z"})
        keys.Add(key, "03,00,00,00,00");
    keys.Add("BEEPRECORD", 1);
    // Version 3 gets 0 here, and the save also writes 0 for it whatever the box holds.
    keys.Add("SDFORMAT", family == SettingsFamily::FourChannelV3 ? 0 : 1);
    keys.Add("MEMORECMODE", 0);
    keys.Add("MEMOINTERVAL", 10);
    for (const char* key :
         {"SYNCCAM1", "SYNCCAM2", "SYNCCAM4", "SYNCBLNKR", "SYNCBLNKL", "SYNCHAZARD"})
        keys.Add(key, 0);
    keys.Add("EVENTRECPER", 0);
    keys.Add("GPSRECTIME", 24);
    // GCONF is written for versions 2 and 3; version 1 gets none, and the three-channel family has
    // already returned.
    if (family != SettingsFamily::FourChannelV1)
        keys.Add("GCONF", "1");
    return keys;
}

// Writes the same keys in the same order as DefaultKeys, filled from the current values and the
// encodings CRecorderSettings derives.
KeyList SavedKeys(const CRecorderSettings& settings) {
    const RecorderSettingValues& v = settings.Values();
    const bool four = IsFourChannel(settings.Family());
    const int cameras = settings.CameraCount();
    const auto camera = [&v](int c) -> const CameraSettings& {
        return v.cameras[static_cast<std::size_t>(c)];
    };
    KeyList keys;
    keys.PerCamera("USECHANNEL", cameras, [&](int c) { return camera(c).inUse ? 1 : 0; });
    keys.PerCamera("RECINGMODE", cameras, [&](int c) { return camera(c).recordingMode; });
    if (four) {
        keys.Add("MAXFILENUM", settings.MaxFileCount());
        keys.Add("MEMOCAMERA", settings.MemoCameraMask());
        // One resolution and one frame rate serve every camera, so each per-camera key repeats the
        // same value. The load reads them back from POSTFIELD1 and PRERECINT1 only.
        keys.PerCamera("PREFIELD", cameras, [&](int) { return v.resolution; });
        keys.PerCamera("POSTFIELD", cameras, [&](int) { return v.resolution; });
    }
    keys.PerCamera("PRERECINT", cameras, [&](int) { return v.frameRate; });
    keys.PerCamera("POSTRECINT", cameras, [&](int) { return v.frameRate; });
    keys.PerCamera("VIDEOQUALITY", cameras, [&](int) { return v.videoQuality; });
    // Pre- and post-event times go back per camera as loaded; the kilobyte sizes are not written.
    keys.PerCamera("PRERECTIME", cameras, [&](int c) { return camera(c).preEventSeconds; });
    keys.PerCamera("POSTRECTIME", cameras, [&](int c) { return camera(c).postEventSeconds; });
    keys.Add("CARPULSETYPE", v.carPulseType);
    keys.Add("RECMOD", v.writingMode);
    keys.Add("RECAUDIO", v.recordAudio ? 1 : 0);
    if (!four)
        keys.Add("MAXEVENTNUM", v.maxEventCount);
    keys.Add("TRGSET", settings.TriggerSet());
    keys.Add("ACCSEN", settings.AccelerationSensitivity());
    static constexpr std::array<std::string_view, 3> kAxes = {"X", "Y", "Z"};
    // ACCSENX .. Z are written for every family. Four-channel families also get SEN2 levels and
    // SEN1 records that encode the same level.
    for (int axis = 0; axis < 3; ++axis) {
        const std::string suffix(kAxes[static_cast<std::size_t>(axis)]);
        keys.Add("ACCSEN" + suffix, v.axisLevels[static_cast<std::size_t>(axis)]);
        if (four) {
            keys.Add("SEN2" + suffix, v.axisLevels[static_cast<std::size_t>(axis)]);
            keys.Add("SEN1" + suffix, settings.AxisRecordText(axis));
        }
    }
    if (!four)
        return keys;
    keys.Add("BEEPRECORD", v.triggerBeep ? 1 : 0);
    keys.Add("SDFORMAT",
             settings.Family() != SettingsFamily::FourChannelV3 && v.sdFormatFunction ? 1 : 0);
    keys.Add("MEMORECMODE", settings.MemoRecordMode());
    keys.Add("MEMOINTERVAL", v.memoInterval);
    // There is no SYNCCAM3, because camera 3 has no detection output choice.
    keys.Add("SYNCCAM1", camera(0).detectionOutput);
    keys.Add("SYNCCAM2", camera(1).detectionOutput);
    keys.Add("SYNCCAM4", camera(3).detectionOutput);
    keys.Add("SYNCBLNKR", v.blinkerRightOutput);
    keys.Add("SYNCBLNKL", v.blinkerLeftOutput);
    keys.Add("SYNCHAZARD", v.hazardOutput);
    // EVENTRECPER is derived from the recording modes; the loaded eventRecordShare is not used
    // here.
    keys.Add("EVENTRECPER", settings.EventRecordShare());
    keys.Add("GPSRECTIME", v.gpsRecordHours);
    if (settings.Family() != SettingsFamily::FourChannelV1)
        keys.Add("GCONF", "1");
    return keys;
}

// The config folder of root (one level only: a card that is gone is not made anew).
void CreateConfigFolder(std::string_view root) {
    // The error is not reported here. A folder that could not be made is left for the following
    // file write to report.
    std::error_code error;
    std::filesystem::create_directory(std::filesystem::path(SetIniPath(root)).parent_path(), error);
}

// Returns true when no file remains. A missing path counts as done, while a directory in its place
// or a status error counts as failure. A symlink is removed itself, not followed.
bool RemoveFileIfPresent(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    if (error || status.type() == std::filesystem::file_type::directory)
        return false;
    return std::filesystem::remove(file, error) && !error;
}

// The result names the file that could not be written; a default-constructed result means success.
SettingsWriteResult Failed(const std::string& file) {
    return {false, file};
}

// The format is year.month.day;hour:minute:second, with the year padded to four digits and the
// other fields to two.
std::string LocalTimeText(const ClockTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4d.%.2d.%.2d;%.2d:%.2d:%.2d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

} // namespace

std::string SetIniPath(std::string_view root) {
    return SettingsFilePath(root, "set.ini");
}
std::string SdidIniPath(std::string_view root) {
    return SettingsFilePath(root, "sdid.ini");
}
std::string TimeIniPath(std::string_view root) {
    return SettingsFilePath(root, "time.ini");
}
std::string SystemIniPath(std::string_view root) {
    return SettingsFilePath(root, "system.ini");
}

// Every key that is missing from set.ini falls back to the default its read names.
CRecorderSettings LoadRecorderSettings(SettingsFamily family, std::string_view root,
                                       const SettingsLoadContext& context) {
    const ProfileDocument setIni = ProfileStore(SetIniPath(root)).Load();
    const SectionReader set(setIni, kSet);
    RecorderSettingValues v;
    LoadCameras(set, CameraCountOf(family), v);
    // Frame rate, quality and resolution come only from camera 1's keys, since the dialog holds
    // one value for all cameras.
    v.frameRate = set.OneOf("PRERECINT1", kFrameRates, 10);
    v.videoQuality = set.OneOf("VIDEOQUALITY1", kVideoQualities, 3);
    v.resolution = set.OneOf("POSTFIELD1", kResolutions, kResolution720x480);
    v.carPulseType = set.OneOf("CARPULSETYPE", kCarPulseTypes, -1);
    v.writingMode = set.OneOf("RECMOD", std::array{kOneTime, kOverwrite}, kOverwrite);
    v.recordAudio = set.Flag("RECAUDIO", true);
    // Besides the list counts, this also accepts kNoEventLimit, the "-" entry.
    v.maxEventCount = set.OneOf("MAXEVENTNUM", std::array{0, 15, 30, 50, kNoEventLimit}, 0);
    LoadSensor(set, family, v);
    v.triggerBeep = set.Flag("BEEPRECORD", true);
    v.sdFormatFunction = set.Flag("SDFORMAT", true);
    const int memoMode = set.InRange("MEMORECMODE", 0, 3, 0);
    v.startTimeMemo = (memoMode & 1) != 0;
    v.intervalMemo = (memoMode & 2) != 0;
    v.memoInterval = set.OneOf("MEMOINTERVAL", kMemoIntervals, 10);
    v.blinkerRightOutput = set.OneOf("SYNCBLNKR", kSignalOutputs, 0);
    v.blinkerLeftOutput = set.OneOf("SYNCBLNKL", kSignalOutputs, 0);
    v.hazardOutput = set.OneOf("SYNCHAZARD", kSignalOutputs, 0);
    v.gpsRecordHours = set.OneOf("GPSRECTIME", kGpsRecordHours, 24);
    // Without a known card size, the shorter default of 60 minutes applies. A card of 1500 MB or
    // more defaults to 120.
    const bool largeCard =
        context.cardMegabytes && *context.cardMegabytes >= kLongRecordingCardMegabytes;
    v.recordMinutes = set.OneOf("RECMINUTE", kRecordMinutes, largeCard ? 120 : 60);
    // SYNCBACK is taken as read, with no list check.
    v.backOutput = set.Int("SYNCBACK").value_or(0);
    v.eventRecordShare = set.OneOf("EVENTRECPER", std::array{0, 30, 100}, 0);

    // Only the four-channel families read sdid.ini; the three-channel family keeps an empty
    // identifier.
    if (IsFourChannel(family))
        v.cardId = ReadCardId(SdidIniPath(root));

    const std::string timeIni = TimeIniPath(root);
    std::error_code error;
    // The box is ticked whenever time.ini exists, but the pickers start at context.now. The stored
    // LOCALTIME is kept only as text.
    v.manualTimeSetting = std::filesystem::is_regular_file(timeIni, error);
    v.manualTime = context.now;
    if (v.manualTimeSetting) {
        const ProfileDocument time = ProfileStore(timeIni).Load();
        v.localTimeAsLoaded = SectionReader(time, kSet).Text("LOCALTIME");
    }

    const ProfileDocument system = ProfileStore(SystemIniPath(root)).Load();
    const std::string standard = SectionReader(system, kSystem).Text("videostd");
    // With no videostd value the viewer's standard applies. "ntsc" in any case gives NTSC, and any
    // other text gives PAL.
    v.videoStandard = standard.empty()                 ? context.viewerStandard
                      : EqualsNoCase(standard, "ntsc") ? VideoStandard::Ntsc
                                                       : VideoStandard::Pal;
    return CRecorderSettings(family, v);
}

SettingsWriteResult SaveRecorderSettings(const CRecorderSettings& settings, std::string_view root,
                                         const SettingsSaveContext& context) {
    const SettingsFamily family = settings.Family();
    const RecorderSettingValues& v = settings.Values();
    // Makes the config folder first, so a card that lacks one can take the new files.
    CreateConfigFolder(root);

    const std::string setIni = SetIniPath(root);
    const KeyList keys = SavedKeys(settings);
    // SET and SDINFO are removed before the keys go in, so keys that another family or an earlier
    // save left behind do not survive. SDINFO is written again only for four-channel families.
    const bool setWritten = ProfileStore(setIni).Update(
        [&](ProfileDocument& document) {
            document.RemoveSection(kSet);
            document.RemoveSection(kSdInfo);
            keys.WriteInto(document);
            if (IsFourChannel(family))
                document.Set(kSdInfo, "VERSIONID", VersionIdOf(family));
        },
        kLineEnd);
    // Each file is written only after the previous one succeeded. The first failure returns its
    // path and leaves the later files untouched.
    if (!setWritten)
        return Failed(setIni);

    if (IsFourChannel(family)) {
        const std::string sdidIni = SdidIniPath(root);
        const std::string id = settings.TrimmedCardId();
        // An empty trimmed identifier, including one of spaces only, removes sdid.ini. Otherwise
        // the file holds a byte order mark and sdid= followed by the identifier, with no line end.
        const bool written = id.empty()
                                 ? RemoveFileIfPresent(sdidIni)
                                 : ReplaceFileAtomically(sdidIni, std::string(kUtf8Bom) +
                                                                      std::string(kSdidKey) + id);
        if (!written)
            return Failed(sdidIni);
    }

    const std::string timeIni = TimeIniPath(root);
    // When the manual time box is cleared, time.ini is removed, and the load reads that as the box
    // cleared.
    const bool timeWritten =
        v.manualTimeSetting ? ProfileStore(timeIni).Update(
                                  [&](ProfileDocument& document) {
                                      document.Set(kSet, "LOCALTIME", LocalTimeText(v.manualTime));
                                  },
                                  kLineEnd)
                            : RemoveFileIfPresent(timeIni);
    if (!timeWritten)
        return Failed(timeIni);

    // system.ini is written unless context.vendor is 1, and that write's result becomes the save's
    // result.
    if (context.vendor != 1)
        return WriteSystemIni(root, context.utcOffsetSeconds, v.videoStandard);
    return {};
}

SettingsWriteResult WriteSystemIni(std::string_view root, int utcOffsetSeconds,
                                   VideoStandard standard) {
    const std::string systemIni = SystemIniPath(root);
    const bool written = ProfileStore(systemIni).Update(
        [&](ProfileDocument& document) {
            document.Set(kSystem, "timezone", std::to_string(TimeZoneMinutes(utcOffsetSeconds)));
            document.Set(kSystem, "videostd", standard == VideoStandard::Ntsc ? "ntsc" : "pal");
        },
        kLineEnd);
    if (!written)
        return Failed(systemIni);
    return {};
}

// Unlike the save, this does not clear SET and SDINFO first, so keys the defaults do not list stay
// as they were.
SettingsWriteResult WriteDefaultSettings(SettingsFamily family, std::string_view root) {
    CreateConfigFolder(root);
    const std::string setIni = SetIniPath(root);
    const KeyList keys = DefaultKeys(family);
    const bool written = ProfileStore(setIni).Update(
        [&](ProfileDocument& document) {
            keys.WriteInto(document);
            if (IsFourChannel(family))
                document.Set(kSdInfo, "VERSIONID", VersionIdOf(family));
        },
        kLineEnd);
    return written ? SettingsWriteResult{} : Failed(setIni);
}

// Integer division truncates toward zero: 19800 seconds gives 330 minutes, and an offset of 90
// seconds gives 1.
int TimeZoneMinutes(int utcOffsetSeconds) {
    return utcOffsetSeconds / 60;
}

// Gives the local zone's offset from UTC at this moment, daylight saving included, or 0 when the
// conversion fails.
int CurrentUtcOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr)
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

// tm counts years from 1900 and months from 0, hence the corrections. A failed conversion gives
// all zeros.
ClockTime CurrentLocalClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr)
        return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Takes the size of the file system that holds path as block count times fragment size, shifted
// right by 20 into whole mebibytes. For example, 3,906,250 blocks of 4096 bytes give 15258.
std::optional<std::uint64_t> TotalMegabytes(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    return (static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize) >> 20;
}

} // namespace trevix
