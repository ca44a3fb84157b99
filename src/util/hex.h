// The library's one hexadecimal formatter: upper-case digits, used for version texts, tag ID
// texts and the text of an unconvertible time value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel {

// '0'-'9' for 0-9 and 'A'-'F' for 10-15; only the low four bits of `value` count.
char HexChar(unsigned value);

// Appends two digits per byte, high nibble first.
void AppendHexBytes(std::string& text, const std::uint8_t* bytes, std::size_t count);

// The value in hexadecimal without leading zeros ("0" for 0).
std::string HexText(std::uint32_t value);

}  // namespace korvel
