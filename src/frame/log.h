// Progress lines on standard output, and the one decimal formatter for numbers in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// Writes "** ", the text and a line end to standard output, with no flush of its own.
void LogLine(std::string_view text);

// Base 10, '-' for negatives, no fill or separators; INT32_MIN renders in full.
std::string DecimalText(std::int32_t value);

}  // namespace korvel
