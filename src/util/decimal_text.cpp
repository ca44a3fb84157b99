#include "util/decimal_text.h"

namespace korvel {

std::string DecimalText(std::int32_t value) {
    const std::int64_t wide = value;
    const bool negative = wide < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(negative ? -wide : wide);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits.insert(digits.begin(), '-');
    }
    return digits;
}

}  // namespace korvel
