#include "util/decimal_text.h"

#include <charconv>

namespace korvel {

std::string DecimalText(std::int32_t value) {
    // "-2147483648" is the longest text; it fits the short-string buffer of std::string, so the
    // text of any value costs no allocation.
    char digits[11];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, end.ptr);
}

}  // namespace korvel
