#include "util/hex.h"

namespace korvel {

char HexChar(unsigned value) {
    value &= 0x0F;
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

void AppendHexBytes(std::string& text, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(HexChar(bytes[i] >> 4));
        text.push_back(HexChar(bytes[i]));
    }
}

std::string HexText(std::uint32_t value) {
    std::string text;
    do {
        text.insert(text.begin(), HexChar(value));
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace korvel
