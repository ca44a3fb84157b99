/*
 * Looks up each half of a byte in a digit table; three characters reserved per byte cover the
 * spaced form as well.
 */
#include "hex.h"

namespace stsim {

std::string HexText(std::span<const uint8_t> bytes, bool separate_bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (uint8_t byte : bytes) {
        if (separate_bytes && !text.empty()) {
            text += ' ';
        }
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

}  // namespace stsim
