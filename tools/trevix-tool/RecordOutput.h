// Helpers shared by the subcommands that print recorder records.
#pragma once

#include "export/JpegSnapshots.h"
#include "recorder/DriveRecInfo.h"
#include "recorder/RecorderTime.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevix::tool {

// The map type of --map-type, else the viewer settings of the working directory.
int MapTypeOption(std::span<const std::string> args);

// Recorder fields as "YYYY-MM-DD HH:MM:SS.mmm", as they stand.
std::string TimeText(const SYSTEMTIME& time);

// The normal data files of path's channel on the card at root, in the file list's order, with
// path spelled as given: the list a normal load takes.
std::vector<std::string> NormalListOfChannel(const std::string& root, const std::string& path);
// Loads the event recording at path, or the normal group of path within normalList, as the
// viewer's loader does, and waits for it; true when it loaded.
bool LoadRecordingNow(CDriveRecInfo& recording, const std::string& path, bool event,
                      const std::vector<std::string>& normalList);

// Recorder milliseconds of a TIME option: recorder milliseconds, or +SECONDS after startMs;
// nothing when it is not a number as a whole.
std::optional<std::int64_t> ParseTimeOption(const std::string& text, std::int64_t startMs);

// A span of recorder milliseconds.
struct TimeSpan {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
};
// The span of --from and --to (TIME options) within firstMs ... lastMs, in whole seconds: from
// the start of its first second to the end of its last; the whole of it without them. Nothing
// when an option is not a time or "to" lies before "from".
std::optional<TimeSpan> SpanOptions(std::span<const std::string> args, std::int64_t firstMs,
                                    std::int64_t lastMs);

// The camera mask of "1,2,3,4"; nothing for another number or an empty list.
std::optional<unsigned> ParseChannels(const std::string& text);

// The decoding of still pictures by the viewer settings of the working directory, and the
// skin's hidden-picture image when the working directory holds the skin.
JpegSaveSettings StillSettings();

// The float as its shortest decimal form, so 0.001f prints as 0.001.
double Shortest(float value);

} // namespace trevix::tool
