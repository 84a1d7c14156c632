// The header-click sort of the file lists and the other list decisions: padding of the number
// column, the tie rule in both directions, the direction toggle, the columns that never sort,
// the click-to-tick and Check All rules, tab plans and the recording event lines.
#include "catalogue/EventListSort.h"

#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace trevix;

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// The returned reader captures rows by reference, so the rows must outlive every call; kEvents and
// each test's local rows do.
CellTextReader Reader(const Rows& rows) {
    return [&rows](int row, int column) {
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    };
}

// Column 0 of the rows in the given order.
std::vector<std::u16string> Numbers(const Rows& rows, const std::vector<int>& order) {
    std::vector<std::u16string> numbers;
    for (const int row : order)
        numbers.push_back(rows[static_cast<std::size_t>(row)][0]);
    return numbers;
}

// The numbers are unpadded, so by raw text "10" sorts before "9". Two G-Sensor rows and two Switch
// rows give ties in column 2.
const Rows kEvents = {
    {u"9", u"2024.05.01 10:00:00", u"G-Sensor", u"/c/a"},
    {u"10", u"2024.05.01 09:00:00", u"Switch", u"/c/b"},
    {u"11", u"2024.05.01 11:00:00", u"G-Sensor", u"/c/c"},
    {u"2", u"2024.05.01 08:00:00", u"Switch", u"/c/d"},
};

} // namespace

TEST(EventListSort, NumberColumnIsPaddedSoNineSortsBeforeTen) {
    // Padding fills to ten characters, so "9" gets nine leading zeros; a text longer than that,
    // such as eleven digits, comes back unchanged.
    EXPECT_EQ(PadSortText(u"9"), u"0000000009");
    EXPECT_EQ(PadSortText(u"12345678901"), u"12345678901");
    EventListSortState state{1, true}; // last sorted by another column: next is ascending
    // The padded texts order "0000000002" < "0000000009" < "0000000010" < "0000000011", so the
    // rows come out as 3, 0, 1, 2.
    const auto order = SortEventList(kListKindEvent, 4, 0, Reader(kEvents), state);
    ASSERT_TRUE(order);
    EXPECT_EQ(Numbers(kEvents, *order), (std::vector<std::u16string>{u"2", u"9", u"10", u"11"}));
    EXPECT_TRUE(state.ascending);
}

TEST(EventListSort, FirstClickOnNumberOfFreshListSortsDescendingThenAscending) {
    EventListSortState state; // column 0 ascending: the order the window fills
    // The default state already says column 0 ascending, so this click counts as a repeat on that
    // column and flips to descending.
    auto order = SortEventList(kListKindEvent, 4, 0, Reader(kEvents), state);
    ASSERT_TRUE(order);
    EXPECT_FALSE(state.ascending);
    EXPECT_EQ(Numbers(kEvents, *order), (std::vector<std::u16string>{u"11", u"10", u"9", u"2"}));
    // A second click on the same column flips the direction back to ascending.
    order = SortEventList(kListKindEvent, 4, 0, Reader(kEvents), state);
    EXPECT_TRUE(state.ascending);
    EXPECT_EQ(Numbers(kEvents, *order), (std::vector<std::u16string>{u"2", u"9", u"10", u"11"}));
}

TEST(EventListSort, OtherColumnsCompareUnpaddedAndFirstClickIsAscending) {
    EventListSortState state;
    const auto order = SortEventList(kListKindEvent, 4, 1, Reader(kEvents), state);
    ASSERT_TRUE(order);
    EXPECT_EQ(state.column, 1);
    EXPECT_TRUE(state.ascending);
    // Column 1 times run 08:00 for row "2", 09:00 for "10", 10:00 for "9" and 11:00 for "11", and
    // that gives this order.
    EXPECT_EQ(Numbers(kEvents, *order), (std::vector<std::u16string>{u"2", u"10", u"9", u"11"}));
    // Unpadded texts compare by code units: "10" < "9".
    EXPECT_LT(CompareSortTexts(u"10", u"9"), 0);
    EXPECT_LT(CompareSortTexts(u"ab", u"abc"), 0);
    // 'a' is code unit 0x61 and 'B' is 0x42, so lower case sorts after upper case.
    EXPECT_GT(CompareSortTexts(u"a", u"B"), 0); // case-sensitive by code unit
    EXPECT_EQ(CompareSortTexts(u"x", u"x"), 0);
}

TEST(EventListSort, TiesKeepAscendingListNumbersInBothDirections) {
    EventListSortState state;
    // Ascending, G-Sensor comes before Switch. Inside each group the padded numbers decide: 9
    // before 11, then 2 before 10.
    auto order = SortEventList(kListKindEvent, 4, 2, Reader(kEvents), state);
    ASSERT_TRUE(order);
    EXPECT_EQ(Numbers(kEvents, *order), (std::vector<std::u16string>{u"9", u"11", u"2", u"10"}));
    // Descending puts the Switch group first, but inside each group the numbers stay ascending: 2,
    // 10, then 9, 11.
    order = SortEventList(kListKindEvent, 4, 2, Reader(kEvents), state);
    EXPECT_FALSE(state.ascending);
    EXPECT_EQ(Numbers(kEvents, *order), (std::vector<std::u16string>{u"2", u"10", u"9", u"11"}));
}

TEST(EventListSort, LogListNormalDurationAndOutOfRangeColumnsNeverSort) {
    // Starting from column 1 descending shows that each refused sort below leaves the stored state
    // as it was.
    EventListSortState state{1, false};
    // The log list refuses column 0, the normal list refuses column 2, and column 4 lies past the
    // four columns, as -1 lies before them.
    EXPECT_FALSE(SortEventList(kListKindLog, 4, 0, Reader(kEvents), state));
    EXPECT_FALSE(SortEventList(kListKindNormal, 4, 2, Reader(kEvents), state));
    EXPECT_FALSE(SortEventList(kListKindEvent, 4, 4, Reader(kEvents), state));
    EXPECT_FALSE(SortEventList(kListKindEvent, 4, -1, Reader(kEvents), state));
    EXPECT_EQ(state.column, 1);
    EXPECT_FALSE(state.ascending);
    // The normal list still sorts column 3 and the memo list column 2, so the refusal depends on
    // the column, not on the whole list.
    EXPECT_TRUE(IsSortableColumn(kListKindNormal, 3));
    EXPECT_TRUE(IsSortableColumn(kListKindMemo, 2));
}

TEST(EventListSort, OneRowStaysButTheStateIsStored) {
    const Rows one = {{u"5", u"x", u"y", u"z"}};
    EventListSortState state;
    // A single row still returns the order {0} and stores the clicked column with an ascending
    // direction.
    const auto order = SortEventList(kListKindMemo, 1, 3, Reader(one), state);
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, std::vector<int>{0});
    EXPECT_EQ(state.column, 3);
    EXPECT_TRUE(state.ascending);
}

TEST(EventListSort, ManyRowsWithDuplicatesComeOutOrderedWithoutLosingRows) {
    Rows rows;
    for (int i = 0; i < 200; ++i) {
        // Rows whose index is a multiple of 3 get A, other odd rows B, other even rows C: i = 0,
        // 1, 2, 3 give A, B, C, A. This fills column 2 with many ties.
        const std::u16string type = (i * 7) % 3 == 0 ? u"A" : ((i % 2) != 0 ? u"B" : u"C");
        // Numbers run from 200 down to 1 with one to three digits, so only padding puts them in
        // number order.
        const std::string number = std::to_string(200 - i);
        rows.push_back({std::u16string(number.begin(), number.end()), u"t", type, u"p"});
    }
    for (const int column : {0, 2}) {
        for (const bool wantAscending : {true, false}) {
            // The state starts on the same column in the opposite direction, so the click flips it
            // to wantAscending.
            EventListSortState state{column, !wantAscending};
            const auto order = SortEventList(kListKindEvent, 200, column, Reader(rows), state);
            ASSERT_TRUE(order);
            // A sorted copy that equals 0 to 199 proves each row appears exactly once, with none
            // lost or repeated.
            std::vector<int> sorted = *order;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < 200; ++i)
                ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
            for (std::size_t k = 1; k < order->size(); ++k) {
                const auto& a = rows[static_cast<std::size_t>((*order)[k - 1])];
                const auto& b = rows[static_cast<std::size_t>((*order)[k])];
                // The comparison matches the sort's own rule: column 0 by padded text, column 2 as
                // written.
                const int c = column == 0 ? CompareSortTexts(PadSortText(a[0]), PadSortText(b[0]))
                                          : CompareSortTexts(a[2], b[2]);
                if (c == 0) // ties: ascending numbers whatever the direction
                    EXPECT_LT(CompareSortTexts(PadSortText(a[0]), PadSortText(b[0])), 0);
                else
                    EXPECT_EQ(c < 0, wantAscending);
            }
        }
    }
}

TEST(FileListRules, ClickTickAndCheckAllOrder) {
    // Among the values tried, only 0 keeps a click from toggling the tick.
    EXPECT_FALSE(ClickTogglesCheck(0));
    EXPECT_TRUE(ClickTogglesCheck(1));
    EXPECT_TRUE(ClickTogglesCheck(2));
    // The cases give a priority: the first argument picks Event, then the fourth picks Log, then
    // the second picks Normal, then the third picks Memo; all false gives an empty result.
    EXPECT_EQ(FirstVisibleList(true, true, true, true), SearchList::Event);
    EXPECT_EQ(FirstVisibleList(false, true, true, true), SearchList::Log);
    EXPECT_EQ(FirstVisibleList(false, true, true, false), SearchList::Normal);
    EXPECT_EQ(FirstVisibleList(false, false, true, false), SearchList::Memo);
    EXPECT_FALSE(FirstVisibleList(false, false, false, false));
}

TEST(FileListRules, TabPlans) {
    // The event tab with a log loaded stops memo sound but neither switches lists nor unloads.
    TabPlan plan = PlanTab(SearchList::Event, true, true, kLoadedLog);
    EXPECT_TRUE(plan.stopMemoSound);
    EXPECT_FALSE(plan.switchList); // its own list is shown: nothing more
    EXPECT_FALSE(plan.unloadAll);
    // The memo and log tabs unload everything while the other kind of load is held; the normal tab
    // with an event loaded only switches lists.
    plan = PlanTab(SearchList::Memo, true, false, kLoadedLog);
    EXPECT_FALSE(plan.stopMemoSound);
    EXPECT_TRUE(plan.unloadAll);
    plan = PlanTab(SearchList::Log, false, false, kLoadedMemo);
    EXPECT_TRUE(plan.unloadAll);
    plan = PlanTab(SearchList::Normal, true, false, kLoadedEvent);
    EXPECT_TRUE(plan.switchList);
    EXPECT_FALSE(plan.unloadAll);
}

namespace {

// Every frame falls on 2024-03-07 14:05, so line times differ only in the second. Phase and event
// codes come from the arguments.
FRAMEINFOVIDEO Frame(int second, std::uint8_t phase, std::uint8_t code = 0, std::uint8_t ex = 0) {
    FRAMEINFOVIDEO frame;
    frame.stTime.wYear = 2024;
    frame.stTime.wMonth = 3;
    frame.stTime.wDay = 7;
    frame.stTime.wHour = 14;
    frame.stTime.wMinute = 5;
    frame.stTime.wSecond = static_cast<std::uint16_t>(second);
    frame.byPhase = phase;
    frame.byEventCode = code;
    frame.byEventCodeEx = ex;
    return frame;
}

// The file is built in memory through AddRecord, with nothing read from disk.
CInfoVdxFile FileOf(std::initializer_list<FRAMEINFOVIDEO> records) {
    CInfoVdxFile file;
    for (const FRAMEINFOVIDEO& record : records)
        file.AddRecord(record);
    return file;
}

} // namespace

TEST(RecordingEventLines, TriggerStartsInsideEachFileOnly) {
    std::vector<CInfoVdxFile> files;
    // Lines come at seconds 2 and 5, where the phase turns to 3 from another phase. Second 3
    // carries phase 3 on and adds no line.
    files.push_back(FileOf({Frame(1, 2), Frame(2, 3, kEventGSensor), Frame(3, 3), Frame(4, 1),
                            Frame(5, 3, kEventSwitch)}));
    // Starts in phase 3: no predecessor in this file, so no line.
    files.push_back(FileOf({Frame(6, 3), Frame(7, 3)}));
    const auto lines = RecordingEventLines(files);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].isEvent);
    // The time takes 19 characters, and three spaces follow it before the bracketed event name.
    EXPECT_EQ(lines[0].text.substr(0, 22), "2024.03.07 14:05:02   ");
    EXPECT_EQ(lines[0].text, "2024.03.07 14:05:02   [" + EventDisplayName(kEventGSensor, 0) + "]");
    EXPECT_EQ(lines[1].text.substr(0, 19), "2024.03.07 14:05:05");
    // EventLineTime reads the time back out of the line's text and gives the triggering frame's
    // recorder milliseconds.
    EXPECT_EQ(EventLineTime(lines[0].text), ToRecorderMs(Frame(2, 3).stTime));
}

TEST(RecordingEventLines, NoTriggerGivesTheNoEventLine) {
    std::vector<CInfoVdxFile> files;
    files.push_back(FileOf({Frame(1, 1), Frame(2, 1)}));
    const auto lines = RecordingEventLines(files);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].isEvent);
    // With no trigger there is a single non-event line of fixed text. EventLineTime gives nothing
    // for it, nor for a time with month 13.
    EXPECT_EQ(lines[0].text, "No Event is triggered");
    EXPECT_FALSE(EventLineTime(lines[0].text));
    EXPECT_FALSE(EventLineTime("2024.13.01 10:00:00   [x]"));
}
