/*
 * Builds JSON text in text_ by appending as each call is made. hasItem_ is a stack with one entry
 * per open object or array, saying whether the next item needs a leading comma. afterKey_ marks
 * that the next value follows a key and takes none. Callers must pair Begin and End calls and
 * alternate Key and value inside objects.
 */
#include "tools/trevix-tool/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace trevix::tool {

// In [1,2], BeginArray pushes false; the first value finds false, so it writes no comma and sets
// the entry to true, and the second value writes ','. Key calls this too, so commas go before keys
// and the value after a key adds none.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasItem_.empty()) {
        if (hasItem_.back())
            text_ += ',';
        hasItem_.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    hasItem_.push_back(false);
    return *this;
}

// Calls no BeforeValue, since a closing bracket takes no comma.
JsonWriter& JsonWriter::EndObject() {
    text_ += '}';
    hasItem_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    hasItem_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    text_ += ']';
    hasItem_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    WriteString(key);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::Value(std::string_view text) {
    BeforeValue();
    WriteString(text);
    return *this;
}

namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes there are not one
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    // Ranges per lead byte: E0 needs a second byte of A0–BF to rule out overlong forms, ED allows
    // only 80–9F to exclude surrogates, and F0 needs 90 or more while F4 allows up to 8F, keeping
    // the code point at most U+10FFFF. C0, C1, 80–BF and F5 and above as lead bytes give 0.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is checked before any byte past the lead is read.
    if (at + length > text.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

void JsonWriter::WriteString(std::string_view text) {
    text_ += '"';
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // Names on a card need not be UTF-8; a byte that is not part of a well-formed
            // sequence becomes U+FFFD so that the output stays valid JSON.
            const std::size_t length = Utf8SequenceAt(text, at);
            if (length == 0) {
                text_ += "\\ufffd";
            } else {
                text_.append(text.substr(at, length));
                // length - 1, because the loop adds one more.
                at += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            text_ += "\\\"";
            break;
        case '\\':
            text_ += "\\\\";
            break;
        case '\n':
            text_ += "\\n";
            break;
        case '\r':
            text_ += "\\r";
            break;
        case '\t':
            text_ += "\\t";
            break;
        default:
            if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                text_ += escape;
            } else {
                text_ += c;
            }
        }
    }
    text_ += '"';
}

JsonWriter& JsonWriter::Value(std::int64_t number) {
    BeforeValue();
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::Value(double number) {
    BeforeValue();
    // JSON has no literal for NaN or infinity, so they are written as null.
    if (!std::isfinite(number)) {
        text_ += "null";
        return *this;
    }
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same double, for
    // example 0.1 as "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    text_.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::Value(bool flag) {
    BeforeValue();
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
    return *this;
}

} // namespace trevix::tool
