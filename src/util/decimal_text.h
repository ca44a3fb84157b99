// The one decimal formatter for numbers in log lines and output texts.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Base 10, '-' for negatives, no fill or separators; INT32_MIN renders in full.
std::string DecimalText(std::int32_t value);

}  // namespace korvel
