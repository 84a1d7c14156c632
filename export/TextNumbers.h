// Numbers and texts written into export files: numbers in the C locale's form whatever the
// user's locale ("%f" and "%.1f" style fixed decimals, plain integers) and XML-escaped text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevix {

// value with the given number of decimals, as printf's "%.*f" writes it in the C locale
// ("nan", "inf", "-inf" for the values that are no number).
void AppendFixed(std::string& out, double value, int decimals);
void AppendInt(std::string& out, std::int64_t value);
// At least width digits, zero-padded ("%.2d").
void AppendPadded(std::string& out, std::int64_t value, int width);

} // namespace trevix

namespace trevix {

// text with &, <, >, " and ' written as XML entities.
void AppendXmlEscaped(std::string& out, std::string_view text);

} // namespace trevix
