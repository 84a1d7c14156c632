// The recorder's settings files in the card's config folder: set.ini (recording settings),
// sdid.ini (card identifier), time.ini (a request to set the recorder's clock) and system.ini
// (time zone and video standard). Reads them into the settings of a model family, writes a
// family's defaults, and saves what the settings dialog holds. Every file is written whole
// under a temporary name and renamed over the old one: a card pulled out or a write failing
// half-way leaves the old file, and the failure is reported.
#pragma once

#include "card/RecorderSettings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trevix {

// root/config/<file>, spelled as on disk where it exists.
std::string SetIniPath(std::string_view root);
std::string SdidIniPath(std::string_view root);
std::string TimeIniPath(std::string_view root);
std::string SystemIniPath(std::string_view root);

// What the load takes from outside the card.
struct SettingsLoadContext {
    // Total size of the card; RECMINUTE defaults to 120 from 1500 MB on, else 60.
    std::optional<std::uint64_t> cardMegabytes;
    // The viewer's video standard, for a system.ini without videostd.
    VideoStandard viewerStandard = VideoStandard::Ntsc;
    // Where the date and time pickers start.
    ClockTime now{};
};

// What the save takes from the viewer.
struct SettingsSaveContext {
    // The viewer setting Vender; 1 leaves system.ini alone.
    int vendor = 1;
    // Local offset from UTC in seconds, east positive (timezone is its whole minutes).
    int utcOffsetSeconds = 0;
};

struct SettingsWriteResult {
    bool ok = true;
    // The file that could not be written or removed; the files after it were not touched.
    std::filesystem::path failedFile;
};

// The settings files of root read for family: a missing file or key, or a value that is none
// of its list's entries, gives the key's default. Never fails.
CRecorderSettings LoadRecorderSettings(SettingsFamily family, std::string_view root,
                                       const SettingsLoadContext& context);

// The settings dialog's save: set.ini (its SET and SDINFO sections written anew, everything
// else in the file kept), sdid.ini (removed when the identifier is empty), time.ini (removed
// unless the manual time setting is on) and system.ini (unless the vendor is 1), in this order.
// Creates the config folder. Stops at the first file that cannot be written. The identifier
// is written as given: the dialog refuses one that does not fit (CardIdFits) before it saves.
SettingsWriteResult SaveRecorderSettings(const CRecorderSettings& settings, std::string_view root,
                                         const SettingsSaveContext& context);

// The family's default values into section SET of set.ini (and SDINFO for the four-channel
// families), used by card initialisation. Other keys of the file stay.
SettingsWriteResult WriteDefaultSettings(SettingsFamily family, std::string_view root);

// system.ini with timezone and videostd (other keys of the file stay).
SettingsWriteResult WriteSystemIni(std::string_view root, int utcOffsetSeconds,
                                   VideoStandard standard);

// timezone of system.ini: the offset in whole minutes, truncated toward zero.
int TimeZoneMinutes(int utcOffsetSeconds);
// The computer's offset from UTC now, in seconds east of UTC (daylight saving included).
int CurrentUtcOffsetSeconds();
ClockTime CurrentLocalClock();
// Total size of the file system holding path, in MB; nothing when it cannot be read.
std::optional<std::uint64_t> TotalMegabytes(const std::string& path);

} // namespace trevix
