/*
 * Maps the recorder's card tree and file names. The model code picks the channel count and the
 * memo folder layout, and fixed folder names become search patterns and paths through
 * CardPathOnDisk, so existing folders keep their on-disk spelling. To find the files of one
 * recording from one of them, a video path is split into root, kind folder and file, the serial
 * before the first comma of its title is taken, and the target folder is listed for names
 * beginning with that serial and a comma. RecorderTitle keeps only a view of the title plus the
 * comma position, so the string it views must outlive it.
 */
#include "recorder/CardLayout.h"

#include "platform/MappedFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>

namespace trevix {
namespace {

std::string ChannelFolderName(int channelNumber) {
    return "ch" + std::to_string(channelNumber);
}

// The middle pattern field stays empty here; the recording lookups below fill it with the serial
// and a comma.
CardPattern PatternIn(std::string folder, std::string_view suffix) {
    return CardPattern{std::move(folder), {}, std::string(suffix)};
}

// The first regular file of pattern in name order.
std::optional<std::string> FirstFileByName(const CardPattern& pattern) {
    std::vector<CardEntry> entries = FindCardEntries(pattern);
    // Sorting first makes the result independent of the order FindCardEntries lists entries in.
    // Directories that match are passed over, and no regular file gives nullopt.
    SortByName(entries);
    for (const CardEntry& entry : entries)
        if (!entry.isDirectory)
            return entry.path;
    return std::nullopt;
}

// A video path split as root/chK/kind/file.
struct ChannelFileParts {
    std::string_view root, kind, file;
};

// Example: "/card/ch2/event/5,x.vdd" splits into root "/card", kind "event" and file "5,x.vdd". A
// path too shallow to hold all three levels, where a level comes out empty or "/", is rejected.
std::optional<ChannelFileParts> SplitChannelFile(std::string_view path) {
    const std::string_view file = NameOfPath(path);
    const std::string_view kindFolder = ParentOfPath(path);
    const std::string_view channelFolder = ParentOfPath(kindFolder);
    if (file.empty() || kindFolder.empty() || channelFolder.empty() || kindFolder == "/" ||
        channelFolder == "/")
        return std::nullopt;
    const std::string_view channelName = NameOfPath(channelFolder);
    // The channel folder must be exactly "ch" plus one digit, with the letters in any case: "CH3"
    // and "ch0" pass, while "ch10" and "chx" do not.
    if (channelName.size() != 3 || !StartsWithNoCase(channelName, "ch") || channelName[2] < '0' ||
        channelName[2] > '9')
        return std::nullopt;
    return ChannelFileParts{ParentOfPath(channelFolder), NameOfPath(kindFolder), file};
}

// Replaces the last character of an extension keeping its case ("vdd" <-> "vdx").
std::string WithLastCharacter(std::string_view path, char lower) {
    // back() is taken unconditionally, so path must not be empty; the callers only pass paths
    // ending in a known extension. Example: "A.VDD" with 'x' gives "A.VDX", and "a.vdd" gives
    // "a.vdx".
    std::string result(path);
    const char last = result.back();
    result.back() = last >= 'A' && last <= 'Z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    return result;
}

// candidate as spelled on disk when it exists there, else candidate itself.
std::string SpellingOnDisk(const std::string& candidate) {
    // The name is matched without regard to case in its parent folder, so the card's real spelling
    // is returned.
    if (auto found = FindEntryNoCase(ParentOfPath(candidate), NameOfPath(candidate)))
        return *found;
    return candidate;
}

// All eight extensions are four characters and distinct, so at most one can end a name, and their
// order does not change TitleOfPath.
constexpr std::array<std::string_view, 8> kRecordingExtensions = {
    kVideoDataExt,  kVideoIndexExt, kEventMarkerExt, kAudioDataExt,
    kAudioIndexExt, kMemoAudioExt,  kMemoPictureExt, kLogExt};

} // namespace

int ChannelCountOfModel(int modelCode) {
    // Any code but 20, including unknown ones, counts as four channels.
    return modelCode == kModelThreeChannel ? 3 : 4;
}

bool UsesSingleMemoFolder(int modelCode) {
    return modelCode == kModelThreeChannel;
}

std::string RecorderRoot(std::string_view pickedPath) {
    std::string_view root = pickedPath;
    // Trimming stops at one character, so "/" and "///" both give "/". "/card//" gives "/card",
    // and an empty path stays empty.
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    return std::string(root);
}

std::string_view RecorderFolderName(RecorderFolder folder) {
    switch (folder) {
    case RecorderFolder::Ch1Event:
        return "ch1/event";
    case RecorderFolder::Ch1Normal:
        return "ch1/normal";
    case RecorderFolder::Log:
        return "log";
    case RecorderFolder::Audio:
        return "audio";
    case RecorderFolder::Memo:
        return "memo";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::optional<RecorderFolder> MissingRecorderFolder(std::string_view root) {
    // Folders are checked in the enum's order, and the first failure is returned. A path that does
    // not resolve counts as missing, just like one that is not a directory.
    for (const RecorderFolder folder :
         {RecorderFolder::Ch1Event, RecorderFolder::Ch1Normal, RecorderFolder::Log,
          RecorderFolder::Audio, RecorderFolder::Memo}) {
        const auto path = ResolveCardPath(root, RecorderFolderName(folder));
        if (!path || !IsDirectory(*path))
            return folder;
    }
    return std::nullopt;
}

std::string ChannelKindFolder(std::string_view root, int channelNumber, std::string_view kind) {
    return CardPathOnDisk(root, ChannelFolderName(channelNumber) + "/" + std::string(kind));
}

CardPattern EventDataPattern(std::string_view root, int channelNumber) {
    return PatternIn(ChannelKindFolder(root, channelNumber, kEventFolder), kVideoDataExt);
}

CardPattern NormalDataPattern(std::string_view root, int channelNumber) {
    return PatternIn(ChannelKindFolder(root, channelNumber, kNormalFolder), kVideoDataExt);
}

CardPattern EventMarkerPattern(std::string_view root, int channelNumber) {
    // Event markers are listed in the channel's normal folder, not its event folder.
    return PatternIn(ChannelKindFolder(root, channelNumber, kNormalFolder), kEventMarkerExt);
}

CardPattern MemoPicturePattern(std::string_view root, int modelCode, int channelNumber) {
    // Model 20 keeps all pictures in one "memo" folder; other models use "memo1".."memo4".
    const std::string folder =
        UsesSingleMemoFolder(modelCode) ? "memo" : "memo" + std::to_string(channelNumber);
    return PatternIn(CardPathOnDisk(root, folder), kMemoPictureExt);
}

CardPattern MemoAudioPattern(std::string_view root, int modelCode) {
    return PatternIn(CardPathOnDisk(root, UsesSingleMemoFolder(modelCode) ? "memo" : "memoaudio"),
                     kMemoAudioExt);
}

CardPattern LogPattern(std::string_view root) {
    return PatternIn(CardPathOnDisk(root, "log"), kLogExt);
}

std::string SettingsFilePath(std::string_view root, std::string_view fileName) {
    return CardPathOnDisk(root, "config/" + std::string(fileName));
}

std::string IndexPathForData(std::string_view dataPath) {
    // Example: "/c/audio/normal/5,a.ADD" becomes "/c/audio/normal/5,a.ADX", or that file's on-disk
    // spelling when it exists in another case.
    if (!EndsWithNoCase(dataPath, kVideoDataExt) && !EndsWithNoCase(dataPath, kAudioDataExt))
        return std::string(dataPath);
    return SpellingOnDisk(WithLastCharacter(dataPath, 'x'));
}

std::string DataPathForIndex(std::string_view indexPath) {
    if (!EndsWithNoCase(indexPath, kVideoIndexExt) && !EndsWithNoCase(indexPath, kAudioIndexExt))
        return std::string(indexPath);
    return SpellingOnDisk(WithLastCharacter(indexPath, 'd'));
}

int ChannelFromPath(std::string_view path) {
    // Searches backward for "/ch" without regard to case. When the character after a match is not
    // a digit, the search repeats in the text before it. Example: "/c/CH2/chx" first finds "/chx",
    // then "/CH2", giving 1. Because the digit has '1' subtracted, "ch1" gives 0 and "ch0" gives
    // -1.
    for (auto end = path.size(); end > 0;) {
        const auto pos = RFindNoCase(path.substr(0, end), "/ch");
        if (pos == std::string_view::npos)
            break;
        const auto digit = pos + 3;
        if (digit < path.size() && path[digit] >= '0' && path[digit] <= '9')
            return path[digit] - '1';
        // pos + 3 never exceeds end, so cutting at pos + 2 always shrinks the range and drops the
        // "h" of the rejected match, which then cannot be found again.
        end = pos + 2; // look for an earlier "/ch" (shorter than the one just seen)
    }
    return -1;
}

std::optional<std::string> SameRecordingInChannel(std::string_view videoPath, int channelNumber) {
    const auto parts = SplitChannelFile(videoPath);
    if (!parts)
        return std::nullopt;
    // A title without a comma has an empty serial, so the search then looks for names starting
    // with a bare comma.
    const std::string serial(RecorderTitle(TitleOfPath(parts->file)).Serial());
    const std::string folder = CardPathOnDisk(parts->root, ChannelFolderName(channelNumber) + "/" +
                                                               std::string(parts->kind));
    // The comma after the serial keeps serial 12 from matching files of serial 123.
    return FirstFileByName({folder, serial + ",", std::string(kVideoDataExt)});
}

std::optional<std::string> AudioOfRecording(std::string_view videoPath) {
    const auto parts = SplitChannelFile(videoPath);
    if (!parts)
        return std::nullopt;
    const std::string serial(RecorderTitle(TitleOfPath(parts->file)).Serial());
    const std::string folder = CardPathOnDisk(parts->root, "audio/" + std::string(parts->kind));
    return FirstFileByName({folder, serial + ",", std::string(kAudioDataExt)});
}

std::optional<std::string> MemoPictureForAudio(std::string_view memoAudioPath, int channelNumber) {
    const std::string_view audioFolder = ParentOfPath(memoAudioPath);
    const std::string_view file = NameOfPath(memoAudioPath);
    if (file.empty() || !EndsWithNoCase(file, kMemoAudioExt))
        return std::nullopt;
    std::string pictureFolder(audioFolder);
    // A folder named "memoaudio" means the four-channel layout, whose pictures lie in the sibling
    // "memoN". Any other folder is taken as the single memo folder that holds both audio and
    // pictures.
    if (EqualsNoCase(NameOfPath(audioFolder), "memoaudio"))
        pictureFolder =
            CardPathOnDisk(ParentOfPath(audioFolder), "memo" + std::to_string(channelNumber));
    const std::string_view serial = RecorderTitle(TitleOfPath(file)).Serial();
    std::vector<CardEntry> pictures =
        FindCardEntries({pictureFolder, {}, std::string(kMemoPictureExt)});
    SortByName(pictures);
    for (const CardEntry& picture : pictures) {
        const RecorderTitle title(TitleOfPath(picture.name));
        // A picture must have a comma in its title, and serials are compared without regard to
        // case. The first match in name order wins.
        if (!picture.isDirectory && title.Title().find(',') != std::string_view::npos &&
            EqualsNoCase(title.Serial(), serial))
            return picture.path;
    }
    return std::nullopt;
}

std::uint8_t EventCodeOfMarker(std::span<const std::byte> contents) {
    // Any other size, whether longer or truncated, gives 0, the same value as a real code of 0.
    if (contents.size() != kEventMarkerSize)
        return 0;
    return static_cast<std::uint8_t>(contents[kEventMarkerCodeOffset]);
}

std::uint8_t ReadEventMarkerCode(const std::string& path) {
    ReadOnlyFile file;
    if (!file.Open(path))
        return 0;
    // One byte more than a marker holds, so a longer file is told from a marker.
    std::array<std::uint8_t, kEventMarkerSize + 1> buffer{};
    const std::size_t count = file.ReadAt(0, buffer);
    return EventCodeOfMarker(std::as_bytes(std::span(buffer).first(count)));
}

std::string_view TitleOfPath(std::string_view path) {
    std::string_view name = NameOfPath(path);
    // Only the recorder's extensions are stripped, in any case, so "a.txt" keeps ".txt" in its
    // title.
    for (const std::string_view extension : kRecordingExtensions)
        if (EndsWithNoCase(name, extension))
            return name.substr(0, name.size() - extension.size());
    return name;
}

RecorderTitle::RecorderTitle(std::string_view title) : title_(title) {
    const auto comma = title_.find(',');
    hasComma_ = comma != std::string_view::npos;
    // Example: in "12,2020_01_02_03_04_05" fieldBase_ is 3. Without a comma it is 0, so fields
    // count from the first character.
    fieldBase_ = hasComma_ ? comma + 1 : 0;
}

std::string_view RecorderTitle::Serial() const {
    // fieldBase_ - 1 is the comma itself, so the serial excludes it. Without a comma the serial is
    // empty, not the whole title.
    return hasComma_ ? title_.substr(0, fieldBase_ - 1) : std::string_view{};
}

std::string_view RecorderTitle::EventKey() const {
    return title_.substr(fieldBase_);
}

std::string_view RecorderTitle::Field(std::size_t offsetAfterComma, std::size_t length) const {
    // Offsets are 1-based, so Year starts at fieldBase_. In "12,2020_01_02_03_04_05" Month starts
    // at 3 + 6 - 1 = 8 and reads "01". A start past the end gives an empty view, and substr
    // shortens a field cut off by the end.
    const std::size_t start = fieldBase_ + offsetAfterComma - 1;
    if (start >= title_.size())
        return {};
    return title_.substr(start, length);
}

bool RecorderTitle::IsRecorderTitle() const {
    constexpr std::string_view kTimePattern = "dddd_dd_dd_dd_dd_dd";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::string_view serial = Serial();
    // substr keeps at most 19 characters, so a shorter event key fails the size test instead of
    // reading past its end.
    const std::string_view time = EventKey().substr(0, kTimePattern.size());
    if (serial.empty() || !std::ranges::all_of(serial, isDigit) ||
        time.size() != kTimePattern.size())
        return false;
    for (std::size_t i = 0; i < time.size(); ++i)
        if (kTimePattern[i] == 'd' ? !isDigit(time[i]) : time[i] != kTimePattern[i])
            return false;
    return true;
}

std::string RecorderTitle::ListNumber() const {
    // Read like atof: leading blanks and a plus sign allowed, the longest decimal prefix taken,
    // no number at all gives 0. Infinities and NaN are not recording numbers and also give 0.
    std::string_view text = Serial();
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    // from_chars accepts no leading '+', so it is skipped here. It is kept before a '-' so that
    // "+-5" fails to parse and gives 0, not -5.
    if (!text.empty() && text.front() == '+' && (text.size() < 2 || text[1] != '-'))
        text.remove_prefix(1);
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Parse failures, out-of-range values and the "inf" or "nan" spellings that from_chars accepts
    // all end as 0.
    if (result.ec != std::errc{} || !std::isfinite(value))
        value = 0;
    std::array<char, 400> buffer{}; // the largest double has 309 digits
    // "%.0f" rounds to a whole number: serial "0042" gives "42" and "12.6" gives "13".
    std::snprintf(buffer.data(), buffer.size(), "%.0f", value);
    return buffer.data();
}

std::string RecorderTitle::StartText() const {
    std::string text;
    // 19 characters fit a four-digit year and two-character fields, as in "2021.03.04 05:06:07".
    // Missing fields read as empty, but their separators still appear.
    text.reserve(19);
    text.append(Year()).append(".").append(Month()).append(".").append(Day());
    text.append(" ").append(Hour()).append(":").append(Minute()).append(":").append(Second());
    return text;
}

} // namespace trevix
