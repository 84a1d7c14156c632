/*
 * Appends numbers and XML-escaped text to a string through std::to_chars and a character switch,
 * so the output never depends on the process locale. Each function fills a stack buffer and
 * appends only the characters produced, leaving out's earlier contents as they were.
 */
#include "export/TextNumbers.h"

#include <array>
#include <charconv>

namespace trevix {

void AppendFixed(std::string& out, double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    out.append(buffer.data(), result.ptr);
}

void AppendInt(std::string& out, std::int64_t value) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

// width counts digits only and the sign goes before the zeros, so -5 with width 3 gives "-005",
// while 1234 with width 2 gives "1234" unshortened.
void AppendPadded(std::string& out, std::int64_t value, int width) {
    std::array<char, 24> buffer{};
    const bool negative = value < 0;
    // Negating in unsigned arithmetic gives the magnitude even for the smallest int64_t, whose
    // negation as a signed value would overflow.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      negative ? -static_cast<std::uint64_t>(value)
                                               : static_cast<std::uint64_t>(value));
    if (negative)
        out += '-';
    const auto digits = static_cast<int>(result.ptr - buffer.data());
    if (digits < width)
        out.append(static_cast<std::size_t>(width - digits), '0');
    out.append(buffer.data(), result.ptr);
}

} // namespace trevix

namespace trevix {

void AppendXmlEscaped(std::string& out, std::string_view text) {
    // Characters other than the five are copied byte by byte, so multi-byte UTF-8 sequences pass
    // through unchanged.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace trevix
