/*
 * Writes prefixed progress lines to standard output and formats integers for them.
 */
#include "frame/log.h"

#include <cstdio>

namespace korvel {

void LogLine(std::string_view text) {
    // The precision bounds the read, as a string_view need not end in a null character.
    std::printf("** %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string DecimalText(std::int32_t value) {
    const std::int64_t wide = value;
    const bool negative = wide < 0;
    // Negated in 64 bits, because 2147483648, the magnitude of INT32_MIN, does not fit in 32.
    std::uint64_t magnitude = static_cast<std::uint64_t>(negative ? -wide : wide);
    std::string digits;
    // The body runs at least once, so 0 gives "0".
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
