// Hexadecimal text of bytes, as the call log and the field file write them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "util/hex_digit.h"

namespace stsim {

// Two uppercase digits per byte, high nibble first: "0491", or "04 91" with separate_bytes.
std::string HexText(std::span<const uint8_t> bytes, bool separate_bytes);

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int HexDigitValue(char c) {
    return korvel::HexDigitValue(c, korvel::HexLetters::EITHER_CASE);
}

}  // namespace stsim
