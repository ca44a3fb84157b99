// Upper-case hexadecimal of bytes, written independently of the library's formatter, so that a
// test's expected text does not come from the code it tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::test {

inline std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

}  // namespace korvel::test
