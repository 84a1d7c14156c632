/*
 * Builds the column texts of the event, normal, memo and log lists from their paths, using what a
 * scan already read of each file where it is given, else reading the files through SummariseList
 * or ReadVideoSummary. Normal files are first reduced to a NormalFileInfo each. GroupNormalFiles
 * then numbers runs of consecutive files with StartsNewGroup, and BuildNormalRows writes one row
 * per run of equal group numbers, its duration spanning the run's first and last pictures. One
 * RecorderTimeCache is shared across the files of a list for title-time conversion, and a missing
 * summary counts as an empty one.
 */
#include "catalogue/SearchListRows.h"

#include "app/Lang.h"
#include "catalogue/RecordingSummary.h"
#include "catalogue/ScanLists.h"
#include "recorder/CardLayout.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"

#include <algorithm>

namespace trevix {
namespace {

std::string MinuteText() {
    return Lang("GUI", "Minute", "Min");
}

std::string SecondText() {
    return Lang("GUI", "Second", "Sec");
}

std::string CountText(std::int64_t count, const std::string& unit) {
    return std::to_string(count) + " " + unit;
}

// The four characters that end one character before the extension read "00.0": the file
// starts within the first ten seconds of an hour.
bool StartsOnTheHour(std::string_view path) {
    // Example: in "ab00.0c.ext" the extension dot is at 7, so substr(2, 4) is "00.0" and the
    // character just before the dot is skipped; the dot < 5 guard keeps dot - 5 from going below
    // zero.
    const std::string_view name = NameOfPath(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < 5)
        return false;
    return name.substr(dot - 5, 4) == "00.0";
}

// Entry i of a summary list given with the paths; a missing one tells nothing.
template <typename Summary>
const Summary& SummaryAt(std::span<const Summary> summaries, std::size_t i) {
    // A function-local static, so the reference returned outlives the call; its empty fields give
    // empty identity texts and no picture times.
    static const Summary kNothing{};
    return i < summaries.size() ? summaries[i] : kNothing;
}

} // namespace

NormalFileInfo NormalFileInfoOf(const std::string& path) {
    // A fresh cache for this one file, since no list-wide cache is at hand here.
    RecorderTimeCache times;
    return NormalFileInfoOf(path, ReadVideoSummary(path), times);
}

NormalFileInfo NormalFileInfoOf(std::string_view path, const VideoFileSummary& summary,
                                RecorderTimeCache& conversion) {
    NormalFileInfo times;
    // A title whose time cannot be converted starts at 0, which usually puts a large gap before it
    // and opens a new group.
    times.titleSeconds = TitleTimeToSeconds(TitleOfPath(path), conversion).value_or(0);
    times.startsOnTheHour = StartsOnTheHour(path);
    times.firstFrameMs = summary.firstFrameMs;
    times.lastFrameMs = summary.lastFrameMs;
    times.drid = summary.drid;
    times.sdid = summary.sdid;
    // Truncating division: picture times 1,000 and 126,900 ms give 125 s; max keeps a last picture
    // before the first at 0 instead of a negative duration.
    if (summary.firstFrameMs && summary.lastFrameMs)
        times.durationSeconds =
            std::max<std::int64_t>(0, (*summary.lastFrameMs - *summary.firstFrameMs) / 1000);
    return times;
}

bool StartsNewGroup(const NormalFileInfo& previous, const NormalFileInfo& next) {
    const std::int64_t previousEnd = previous.titleSeconds + previous.durationSeconds;
    // The cast makes a start before the previous end wrap to a huge value, so it opens a group
    // too: previous title 100 s plus duration 50 s ends at 150; a next start of 158 gives gap 8
    // (same group), 161 gives 11 (new group), 140 wraps (new group).
    const auto gap = static_cast<std::uint64_t>(next.titleSeconds - previousEnd);
    return gap >= kGroupGapSeconds || next.startsOnTheHour;
}

std::vector<int> GroupNormalFiles(std::span<const NormalFileInfo> files) {
    std::vector<int> groups;
    groups.reserve(files.size());
    int group = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The first file always gets group 0; each later file compares only with its direct
        // predecessor.
        if (i > 0 && StartsNewGroup(files[i - 1], files[i]))
            ++group;
        groups.push_back(group);
    }
    return groups;
}

std::vector<std::string> NormalGroupFrom(const std::string& path,
                                         std::span<const std::string> normalList) {
    // Only the first occurrence of path counts, and every file examined is opened again through
    // NormalFileInfoOf, each with its own cache.
    const auto found = std::find(normalList.begin(), normalList.end(), path);
    if (found == normalList.end())
        return {};
    std::vector<std::string> group{path};
    NormalFileInfo previous = NormalFileInfoOf(path);
    for (auto entry = std::next(found); entry != normalList.end(); ++entry) {
        const NormalFileInfo info = NormalFileInfoOf(*entry);
        // Stops at the first file that would open a new group, so later files that happen to fit
        // are never reached.
        if (StartsNewGroup(previous, info))
            break;
        group.push_back(*entry);
        previous = info;
    }
    return group;
}

int GroupDurationSeconds(std::span<const NormalFileInfo> groupFiles) {
    // The two searches run from opposite ends, so files without pictures at either end of the
    // group are skipped rather than ending the span.
    const auto first = std::find_if(groupFiles.begin(), groupFiles.end(),
                                    [](const NormalFileInfo& f) { return f.firstFrameMs; });
    const auto last = std::find_if(groupFiles.rbegin(), groupFiles.rend(),
                                   [](const NormalFileInfo& f) { return f.lastFrameMs; });
    if (first == groupFiles.end() || last == groupFiles.rend())
        return 0;
    const std::int64_t span = std::max<std::int64_t>(0, *last->lastFrameMs - *first->firstFrameMs);
    // The +1 counts both end pictures: 0 to 59,400 ms gives 59 + 1 = 60 s, shown as "1 Min"; the
    // result is capped at INT32_MAX.
    return static_cast<int>(std::min<std::int64_t>(span / 1000 + 1, INT32_MAX));
}

std::string NormalDurationText(int seconds) {
    // Rounds to the nearest minute: 89 s gives (89 + 30) / 60 = 1, 90 s gives 2; the 64-bit cast
    // keeps seconds near INT_MAX from overflowing the addition.
    if (seconds >= 60)
        return CountText((static_cast<std::int64_t>(seconds) + 30) / 60, MinuteText());
    return CountText(seconds, SecondText());
}

std::string LogDurationText(std::optional<int> seconds) {
    if (!seconds)
        return CountText(0, MinuteText());
    // Unlike the normal list, this truncates: 119 s shows as "1 Min".
    if (*seconds >= 60)
        return CountText(*seconds / 60, MinuteText());
    return CountText(*seconds, SecondText());
}

std::vector<ListRow> BuildEventRows(std::span<const std::string> paths) {
    return BuildEventRows(paths, SummariseList(SearchList::Event, paths).eventSummaries);
}

std::vector<ListRow> BuildEventRows(std::span<const std::string> paths,
                                    std::span<const VideoFileSummary> summaries) {
    std::vector<ListRow> rows;
    rows.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        const VideoFileSummary& summary = SummaryAt(summaries, i);
        const RecorderTitle title(TitleOfPath(path));
        // Column order number, start, event name, path, recorder and card identity puts the path
        // at kPathColumn.
        rows.push_back({{title.ListNumber(), title.StartText(),
                         EventDisplayName(summary.eventCode, summary.eventCodeEx), path,
                         summary.drid, summary.sdid}});
    }
    return rows;
}

NormalList BuildNormalRows(std::span<const std::string> paths) {
    return BuildNormalRows(paths, SummariseList(SearchList::Normal, paths).normalSummaries);
}

NormalList BuildNormalRows(std::span<const std::string> paths,
                           std::span<const VideoFileSummary> summaries) {
    std::vector<NormalFileInfo> files;
    files.reserve(paths.size());
    RecorderTimeCache times;
    for (std::size_t i = 0; i < paths.size(); ++i)
        files.push_back(NormalFileInfoOf(paths[i], SummaryAt(summaries, i), times));
    return BuildNormalRows(paths, std::span<const NormalFileInfo>(files));
}

NormalList BuildNormalRows(std::span<const std::string> paths,
                           std::span<const NormalFileInfo> files) {
    NormalList list;
    // Paths beyond the shorter of the two spans get no row and no entry in groupOfFile.
    const std::size_t count = std::min(paths.size(), files.size());
    list.groupOfFile = GroupNormalFiles(files.first(count));
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        // Group numbers only grow along the list, so a run of equal numbers is exactly one group.
        while (end < count && list.groupOfFile[end] == list.groupOfFile[first])
            ++end;
        const std::string& path = paths[first];
        const RecorderTitle title(TitleOfPath(path));
        const std::size_t fileCount = end - first;
        // The row takes the title, identities and path of the group's first file and appends the
        // file count, e.g. "12 [3]" for a three-file group.
        list.rows.push_back(
            {{title.ListNumber() + " [" + std::to_string(fileCount) + "]", title.StartText(),
              NormalDurationText(GroupDurationSeconds(files.subspan(first, fileCount))), path,
              files[first].drid, files[first].sdid},
             first,
             fileCount});
        first = end;
    }
    return list;
}

std::vector<ListRow> BuildMemoRows(std::span<const std::string> paths) {
    std::vector<ListRow> rows;
    rows.reserve(paths.size());
    for (const std::string& path : paths) {
        const RecorderTitle title(TitleOfPath(path));
        // Memo rows read nothing from the files: every memo shows a fixed "5 Sec" and only four
        // columns.
        rows.push_back({{title.ListNumber(), title.StartText(), CountText(5, SecondText()), path}});
    }
    return rows;
}

std::vector<ListRow> BuildLogRows(std::span<const std::string> paths) {
    return BuildLogRows(paths, SummariseList(SearchList::Log, paths).logSummaries);
}

std::vector<ListRow> BuildLogRows(std::span<const std::string> paths,
                                  std::span<const LogFileSummary> summaries) {
    std::vector<ListRow> rows;
    rows.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        const LogFileSummary& summary = SummaryAt(summaries, i);
        const RecorderTitle title(TitleOfPath(path));
        rows.push_back(
            {{title.ListNumber(), title.StartText(), LogDurationText(summary.durationSeconds), path,
              summary.identity.recorderId, summary.identity.cardId}});
    }
    return rows;
}

} // namespace trevix
