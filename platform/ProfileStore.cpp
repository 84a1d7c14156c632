/*
 * ProfileDocument::Parse converts a file's bytes to UTF-8 text, decoding UTF-16LE or stripping a
 * UTF-8 mark, and splits that text into Line entries that keep each line's own ending. Lookups
 * find a section as the range from its header to the next header, then search keys inside that
 * range. Edits change, insert or erase only the lines involved, and Serialize re-encodes
 * everything in the encoding found. ProfileStore rereads the file on every call through
 * ReadSmallFile. Its Write checks names, then Update parses, edits and hands the whole result to
 * ReplaceFileAtomically, which writes through COutputFile.
 */
#include "platform/ProfileStore.h"

#include "platform/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace trevix {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr char32_t kReplacement = 0xFFFD;

// Newline is not a blank here because lines are already split; ParseProfileInt skips it
// separately.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folding is ASCII only, so bytes of 0x80 and above must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For example, U+00E9 gives 0xC0|3 = 0xC3 followed by 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16Le(std::string& out, char32_t cp) {
    const auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    if (cp >= 0x10000) {
        // For example, U+1F600 gives v = 0xF600, a high unit of 0xD800|0x3D = 0xD83D and a low
        // unit of 0xDC00|0x200 = 0xDE00.
        const std::uint32_t v = cp - 0x10000;
        unit(0xD800 | (v >> 10));
        unit(0xDC00 | (v & 0x3FF));
    } else {
        unit(cp);
    }
}

// UTF-16LE (without its byte-order mark) to UTF-8; lone surrogates become U+FFFD and an odd
// trailing byte is dropped.
std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Integer division drops an odd trailing byte.
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unitAt(i);
        // A high surrogate combines only with an immediately following low surrogate; a high
        // surrogate in the last unit has no partner.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    return out;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input gives U+FFFD for one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    // A truncated sequence advances only one byte, so each of its remaining bytes is then decoded
    // on its own.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Rejects overlong forms (E0 80 80 decodes to 0, which is below 0x800), values past U+10FFFF
    // and UTF-8-encoded surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();)
        AppendUtf16Le(out, NextCodePoint(text, i));
    return out;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    // The first ']' ends the name and anything after it is ignored, so "[ Main ] ; x" gives
    // "Main". "[]" gives an empty name, which still counts as a header.
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    return !trimmed.empty() && trimmed.front() == ';';
}

// The key of a "key=value" line, or nothing for comments and lines without '='.
std::optional<std::string_view> KeyName(std::string_view line) {
    // A comment line containing '=' is not a key.
    if (IsComment(line))
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, equals));
}

std::string ValueOf(std::string_view line) {
    // Precondition: line contains '=', as every FindKey result does. For example, `Name = "a b" `
    // gives a b, while 'x" keeps both quote characters because they differ.
    std::string_view value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Reads a regular file of at most limit bytes; nothing when it is missing, unreadable, not a
// regular file (a pipe would block) or too large.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code error;
    // The error_code overloads turn failures into a nullopt instead of an exception.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > limit)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount trims the buffer when the file shrank after its size was read.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    // The file may have grown since the size query; take what is there up to the limit.
    char extra[4096];
    // Reads on until the end; going past limit returns nothing rather than a truncated copy.
    while (in.read(extra, sizeof extra) || in.gcount() > 0) {
        bytes.append(extra, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limit)
            return std::nullopt;
    }
    return bytes;
}

} // namespace

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
    ProfileDocument document;
    std::string text;
    if (bytes.starts_with(kUtf16LeBom)) {
        document.encoding_ = ProfileEncoding::Utf16LeBom;
        text = Utf16LeToUtf8(bytes.substr(kUtf16LeBom.size()));
    } else if (bytes.starts_with(kUtf8Bom)) {
        document.encoding_ = ProfileEncoding::Utf8Bom;
        text = bytes.substr(kUtf8Bom.size());
    } else {
        // Without a byte-order mark the encoding stays Utf8 and the bytes are copied as they are.
        text = bytes;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        // For example, "a\r\nb" gives {"a","\r\n"} and {"b",""}. A file ending in a newline gets
        // no empty last entry.
        const std::size_t newline = rest.find('\n');
        if (newline == std::string_view::npos) {
            document.lines_.push_back({std::string(rest), ""});
            break;
        }
        std::string_view line = rest.substr(0, newline);
        // Only a '\r' right before '\n' belongs to the ending; a '\r' elsewhere stays in the text.
        const bool crlf = line.ends_with('\r');
        if (crlf)
            line.remove_suffix(1);
        document.lines_.push_back({std::string(line), std::string(crlf ? "\r\n" : "\n")});
        rest.remove_prefix(newline + 1);
    }
    return document;
}

std::string ProfileDocument::Serialize() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.ending;
    }
    switch (encoding_) {
    case ProfileEncoding::Utf8Bom:
        return std::string(kUtf8Bom) + text;
    case ProfileEncoding::Utf16LeBom:
        return std::string(kUtf16LeBom) + Utf8ToUtf16Le(text);
    case ProfileEncoding::Utf8:
        break;
    }
    return text;
}

std::optional<ProfileDocument::Range> ProfileDocument::FindSection(std::string_view section) const {
    const std::string_view wanted = Trim(section);
    // The first matching header wins; later headers with the same name are not seen by lookups or
    // edits.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (!name || !EqualNoCase(*name, wanted))
            continue;
        std::size_t end = i + 1;
        // The range ends at the next header of any name, or at the end of the document.
        while (end < lines_.size() && !SectionName(lines_[end].text))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileDocument::FindKey(const Range& range,
                                                    std::string_view key) const {
    const std::string_view wanted = Trim(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto name = KeyName(lines_[i].text);
        if (name && EqualNoCase(*name, wanted))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileDocument::Value(std::string_view section,
                                                  std::string_view key) const {
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto line = FindKey(*range, key);
    if (!line)
        return std::nullopt;
    return ValueOf(lines_[*line].text);
}

std::size_t ProfileDocument::ContentEnd(const Range& range) const {
    std::size_t end = range.end;
    // For the lines [A], k=1, a blank line, ;note and [B], the range is {0,4} and ContentEnd
    // returns 2.
    while (end > range.header + 1 &&
           (Trim(lines_[end - 1].text).empty() || IsComment(lines_[end - 1].text)))
        --end;
    return end;
}

bool ProfileDocument::HasSection(std::string_view section) const {
    return FindSection(section).has_value();
}

std::vector<std::string> ProfileDocument::Sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        const auto name = SectionName(line.text);
        // Names are deduplicated without regard to case, and the first spelling is kept.
        if (name && std::none_of(names.begin(), names.end(),
                                 [&](const std::string& n) { return EqualNoCase(n, *name); }))
            names.emplace_back(*name);
    }
    return names;
}

std::vector<std::string> ProfileDocument::Keys(std::string_view section) const {
    std::vector<std::string> names;
    const auto range = FindSection(section);
    if (!range)
        return names;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const auto name = KeyName(lines_[i].text);
        if (name && std::none_of(names.begin(), names.end(),
                                 [&](const std::string& n) { return EqualNoCase(n, *name); }))
            names.emplace_back(*name);
    }
    return names;
}

std::string ProfileDocument::NewLineEnding() const {
    // Takes the first non-empty ending in the document; newLineEnding_ applies only when no line
    // has an ending.
    for (const Line& line : lines_)
        if (!line.ending.empty())
            return line.ending;
    return newLineEnding_;
}

void ProfileDocument::InsertLine(std::size_t index, std::string text) {
    const std::string ending = NewLineEnding();
    // A previous last line without a break gets one, so the new line does not run into it.
    if (index > 0 && lines_[index - 1].ending.empty())
        lines_[index - 1].ending = ending;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                  Line{std::move(text), ending});
}

void ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string keyText(Trim(key));
    const auto range = FindSection(section);
    if (!range) {
        // A missing section is appended at the end of the file, with no blank line before it.
        std::string header("[");
        header.append(Trim(section)).append("]");
        InsertLine(lines_.size(), std::move(header));
        InsertLine(lines_.size(), keyText + "=" + std::string(value));
        return;
    }
    if (const auto line = FindKey(*range, key)) {
        // Keep the key's spelling and the blanks around '=' as they were.
        std::string& text = lines_[*line].text;
        // Everything up to the start of the old value is kept, so "Key = old" becomes "Key = new".
        // The rest of the line is replaced.
        std::size_t valueStart = text.find('=') + 1;
        while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t'))
            ++valueStart;
        text = text.substr(0, valueStart) + std::string(value);
        return;
    }
    // The new key goes after the last content line, so blank lines and comments that introduce the
    // next section stay in front of it.
    InsertLine(ContentEnd(*range), keyText + "=" + std::string(value));
}

void ProfileDocument::RemoveKey(std::string_view section, std::string_view key) {
    const auto range = FindSection(section);
    if (!range)
        return;
    if (const auto line = FindKey(*range, key))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
}

void ProfileDocument::RemoveSection(std::string_view section) {
    const auto range = FindSection(section);
    if (!range)
        return;
    // Erases the header through ContentEnd, leaving trailing blank lines and comments in place.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(ContentEnd(*range)));
}

int ParseProfileInt(std::string_view text) {
    std::size_t i = 0;
    // Leading blanks and newlines are skipped; text after the digits is ignored, so "12abc" gives
    // 12.
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The clamp at INT_MAX + 1 lets "-2147483648" reach INT_MIN while "99999999999" ends at
        // INT_MAX.
        if (magnitude > std::int64_t{INT_MAX} + 1)
            magnitude = std::int64_t{INT_MAX} + 1; // clamp; keeps the product in range
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

std::string CutToBuffer(std::string text, std::size_t maxChars) {
    if (maxChars == 0)
        return text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counts characters by lead bytes. With maxChars 3, "héllo" reaches 'l' at index 3 with 2
        // characters counted and is cut to "hé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // continuation byte of the current character
        if (characters == maxChars - 1) {
            text.resize(i);
            break;
        }
        ++characters;
    }
    return text;
}

bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                           bool durable) {
    std::error_code error;
    std::filesystem::path target = file;
    // A symlink is resolved so that its target is replaced and the link itself remains; a dangling
    // link fails in canonical.
    if (std::filesystem::is_symlink(file, error)) {
        target = std::filesystem::canonical(file, error);
        if (error)
            return false;
    }
    struct stat old {};
    // An existing target that is not a regular file is refused, while a missing target is created.
    if (::stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode))
        return false;
    COutputFile output;
    // The calls short-circuit, and on any failure the destructor of output removes the temporary
    // file.
    return output.Open(target) &&
           output.Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) &&
           output.Commit(durable);
}

ProfileDocument ProfileStore::Load() const {
    const auto bytes = ReadSmallFile(file_, kMaxFileBytes);
    return bytes ? ProfileDocument::Parse(*bytes) : ProfileDocument{};
}

std::string ProfileStore::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue, std::size_t maxChars) const {
    // Each read parses the whole file afresh.
    auto value = Load().Value(section, key);
    return CutToBuffer(value ? std::move(*value) : std::string(defaultValue), maxChars);
}

int ProfileStore::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
    const auto value = Load().Value(section, key);
    // An empty value also gives defaultValue, whereas ReadString returns it as an empty string.
    if (!value || value->empty())
        return defaultValue;
    return ParseProfileInt(*value);
}

bool ProfileStore::Write(std::string_view section, std::optional<std::string_view> key,
                         std::optional<std::string_view> value) const {
    // Line breaks or brackets in names, or line breaks in a value, would change the file's
    // structure (a value could add keys of its own); such writes are refused.
    const auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    // All checks run before the file is touched, so a refused write leaves the file untouched.
    if (Trim(section).empty() || hasLineBreak(section) ||
        section.find_first_of("[]") != std::string_view::npos)
        return false;
    if (key &&
        (Trim(*key).empty() || hasLineBreak(*key) || key->find('=') != std::string_view::npos ||
         Trim(*key).front() == '[' || Trim(*key).front() == ';'))
        return false;
    if (value && hasLineBreak(*value))
        return false;

    // The lambda captures the views by reference, which works because Update calls it before
    // returning.
    return Update([&](ProfileDocument& document) {
        if (!key)
            document.RemoveSection(section);
        else if (!value)
            document.RemoveKey(section, *key);
        else
            document.Set(section, *key, *value);
    });
}

bool ProfileStore::Update(const std::function<void(ProfileDocument&)>& change,
                          std::string_view newLineEnding) const {
    std::error_code error;
    // A failed check is told apart from a missing file, so a file whose existence is unknown is
    // never overwritten.
    const bool exists = std::filesystem::exists(file_, error);
    if (error)
        return false;
    ProfileDocument document;
    document.SetNewLineEnding(newLineEnding);
    if (exists) {
        // A file we cannot read completely must not be replaced by a partial copy.
        const auto bytes = ReadSmallFile(file_, kMaxFileBytes);
        if (!bytes)
            return false;
        const auto perms = std::filesystem::status(file_, error).permissions();
        // A file with no write bit for owner, group or others is treated as read-only.
        if (error ||
            (perms & (std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                      std::filesystem::perms::others_write)) == std::filesystem::perms::none)
            return false;
        document = ProfileDocument::Parse(*bytes);
        // The ending is set again because Parse returns a new document with the default "\n".
        document.SetNewLineEnding(newLineEnding);
    }
    change(document);
    // For example, removing a key from a missing file leaves an empty document, so no file is
    // created.
    if (!exists && document.Serialize().empty())
        return true; // nothing to delete, and no file is created for it
    return ReplaceFileAtomically(file_, document.Serialize());
}

bool ProfileStore::WriteInt(std::string_view section, std::string_view key, int value) const {
    // std::to_string writes plain decimal digits with a leading '-' for negatives, which
    // ParseProfileInt reads back unchanged.
    return Write(section, key, std::to_string(value));
}

} // namespace trevix
