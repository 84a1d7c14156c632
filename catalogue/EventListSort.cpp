/*
 * Implements the list decisions the header declares. SortEventList checks the column with
 * IsSortableColumn and sets the direction in the caller's state. It then quicksorts an identity
 * order of row numbers with RowComparer, which reads each cell's text through the reader on every
 * comparison. FirstVisibleList and PlanTab only map flags to a choice. RecordingEventLines formats
 * the frames where the triggered phase begins, and EventLineTime parses such a line's leading date
 * and time back into recorder time.
 */
#include "catalogue/EventListSort.h"

#include "app/Lang.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace trevix {
namespace {

// The byPhase value of a triggered frame; a recording event line is made where a run of such
// frames begins.
constexpr std::uint8_t kPhaseTriggered = 3;

class RowComparer {
public:
    RowComparer(const CellTextReader& text, int column, bool ascending)
        : text_(text), column_(column), ascending_(ascending) {}

    // Returns negative, zero or positive; column 0 is padded first so that numbers order by value,
    // e.g. "9" becomes "0000000009" and sorts before "0000000010" at the ninth character.
    int operator()(int x, int y) const {
        std::u16string a = text_(x, column_);
        std::u16string b = text_(y, column_);
        if (column_ == 0) {
            a = PadSortText(std::move(a));
            b = PadSortText(std::move(b));
        }
        const int result = CompareSortTexts(a, b);
        if (result != 0)
            return result;
        // Equal cells: the list numbers decide, so that ties come out ascending either way.
        const int e = CompareSortTexts(PadSortText(text_(x, 0)), PadSortText(text_(y, 0)));
        // QuickSort's before negates the sign when descending, so negating the tie result here
        // cancels that flip.
        return ascending_ ? e : -e;
    }

private:
    const CellTextReader& text_;
    int column_;
    bool ascending_;
};

// The list's quicksort over row numbers (pivot taken at the middle position).
void QuickSort(std::vector<int>& rows, int lo, int hi, const RowComparer& compare, bool ascending) {
    // When descending, a row goes before another when it compares greater.
    const auto before = [&](int a, int b) {
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    };
    while (lo < hi) {
        // The pivot is held as a row number, not a position, so swapping it during the partition
        // does not change what the rows are compared against.
        const int pivot = rows[static_cast<std::size_t>((lo + hi) / 2)];
        int i = lo;
        int j = hi;
        do {
            // The i < hi and j > lo bounds keep both scans inside the range even when no row stops
            // them.
            while (i < hi && before(rows[static_cast<std::size_t>(i)], pivot))
                ++i;
            while (j > lo && before(pivot, rows[static_cast<std::size_t>(j)]))
                --j;
            if (j < i)
                break;
            if (i != j)
                std::swap(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        } while (i <= j);
        // Only the left part is sorted by recursion; the right part, from i to hi, is taken by the
        // next turn of the loop.
        if (lo < j)
            QuickSort(rows, lo, j, compare, ascending);
        lo = i;
    }
}

} // namespace

bool IsSortableColumn(int listKind, int column) {
    if (listKind == kListKindLog)
        return false;
    if (column < 0 || column > 3)
        return false;
    return !(listKind == kListKindNormal && column == 2);
}

std::u16string PadSortText(std::u16string text) {
    if (text.size() < kSortPadLength)
        text.insert(0, kSortPadLength - text.size(), u'0');
    return text;
}

// The comparison is by code unit with no locale, and a prefix sorts first: "ab" against "abc"
// gives -1.
int CompareSortTexts(std::u16string_view a, std::u16string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < common; ++k) {
        if (a[k] != b[k])
            return a[k] < b[k] ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::optional<std::vector<int>> SortEventList(int listKind, int rowCount, int column,
                                              const CellTextReader& text,
                                              EventListSortState& state) {
    if (!IsSortableColumn(listKind, column))
        return std::nullopt;
    // A new column always sorts ascending; a repeated click on the same column flips the last
    // direction, so clicks on column 1 go ascending, descending, ascending.
    const bool ascending = column != state.column || !state.ascending;
    state.column = column;
    state.ascending = ascending;

    // A negative rowCount gives an empty order.
    std::vector<int> order(static_cast<std::size_t>(std::max(rowCount, 0)));
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int>(k);
    if (rowCount < 2)
        return order;
    const RowComparer compare(text, column, ascending);
    // hi is inclusive, hence rowCount - 1.
    QuickSort(order, 0, rowCount - 1, compare, ascending);
    return order;
}

std::optional<SearchList> FirstVisibleList(bool eventVisible, bool normalVisible, bool memoVisible,
                                           bool logVisible) {
    if (eventVisible)
        return SearchList::Event;
    if (logVisible)
        return SearchList::Log;
    if (normalVisible)
        return SearchList::Normal;
    if (memoVisible)
        return SearchList::Memo;
    return std::nullopt;
}

TabPlan PlanTab(SearchList tab, bool memoTabVisible, bool tabListVisible, int loadedKind) {
    TabPlan plan;
    plan.stopMemoSound = tab != SearchList::Memo && memoTabVisible;
    plan.switchList = !tabListVisible;
    // Unloading is weighed only when the list is switched; with the tab's own list shown,
    // unloadAll stays false.
    if (plan.switchList) {
        plan.unloadAll = (loadedKind == kLoadedLog && tab != SearchList::Log) ||
                         (loadedKind == kLoadedMemo && tab == SearchList::Log);
    }
    return plan;
}

std::vector<RecordingEventLine> RecordingEventLines(std::span<const CInfoVdxFile> keyFiles) {
    std::vector<RecordingEventLine> lines;
    for (const CInfoVdxFile& file : keyFiles) {
        const std::span<const FRAMEINFOVIDEO> frames = file.Records();
        // Starting at 1 compares each frame with its predecessor in the same file, so a file's
        // first frame never makes a line and runs do not carry over between files.
        for (std::size_t k = 1; k < frames.size(); ++k) {
            const FRAMEINFOVIDEO& first = frames[k - 1];
            const FRAMEINFOVIDEO& second = frames[k];
            if (first.byPhase == kPhaseTriggered || second.byPhase != kPhaseTriggered)
                continue;
            const SYSTEMTIME& t = second.stTime;
            const std::string name = EventDisplayName(second.byEventCode, second.byEventCodeEx);
            char text[128];
            // snprintf cuts the line to 127 characters, so a long event name is truncated rather
            // than overflowing text.
            std::snprintf(text, sizeof text, "%d.%.2d.%.2d %.2d:%.2d:%.2d   [%s]", t.wYear,
                          t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, name.c_str());
            lines.push_back({text, true});
        }
    }
    if (lines.empty())
        lines.push_back({Lang("GUI", "NoEventMarker", "No Event is triggered"), false});
    return lines;
}

std::optional<std::int64_t> EventLineTime(std::string_view line) {
    // Only the first 64 characters are parsed, and the date and time must start the line.
    const std::string text(line.substr(0, 64));
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                    &second) != 6)
        return std::nullopt;
    // Every field is range-checked before it is narrowed to 16 bits; the day is checked only
    // against 31, not against the month's length.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    SYSTEMTIME t;
    t.wYear = static_cast<std::uint16_t>(year);
    t.wMonth = static_cast<std::uint16_t>(month);
    t.wDay = static_cast<std::uint16_t>(day);
    t.wHour = static_cast<std::uint16_t>(hour);
    t.wMinute = static_cast<std::uint16_t>(minute);
    t.wSecond = static_cast<std::uint16_t>(second);
    return ToRecorderMs(t);
}

} // namespace trevix
