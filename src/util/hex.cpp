#include "util/hex.h"

namespace korvel {

char HexChar(unsigned value) {
    value &= 0x0F;
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

namespace {

// The two digits of every byte value: ID texts are formatted once per tag and inventory, so a
// byte costs one table look-up and one two-character copy.
struct ByteDigits {
    char pairs[256][2];
    constexpr ByteDigits() : pairs() {
        constexpr char kDigits[] = "0123456789ABCDEF";
        for (unsigned value = 0; value < 256; ++value) {
            pairs[value][0] = kDigits[value >> 4];
            pairs[value][1] = kDigits[value & 0x0F];
        }
    }
};
constexpr ByteDigits kByteDigits;

}  // namespace

void AppendHexBytes(std::string& text, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t start = text.size();
    text.resize(start + 2 * count);
    char* out = text.data() + start;
    for (std::size_t i = 0; i < count; ++i, out += 2) {
        out[0] = kByteDigits.pairs[bytes[i]][0];
        out[1] = kByteDigits.pairs[bytes[i]][1];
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
