#include "util/hex.h"

#include <cstring>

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
        constexpr char DIGITS[] = "0123456789ABCDEF";
        for (unsigned value = 0; value < 256; ++value) {
            pairs[value][0] = DIGITS[value >> 4];
            pairs[value][1] = DIGITS[value & 0x0F];
        }
    }
};
constexpr ByteDigits BYTE_DIGITS;

}  // namespace

void AppendHexBytes(std::string& text, const std::uint8_t* bytes, std::size_t count) {
    // In chunks through a local buffer: one append per 32 bytes instead of one per digit.
    constexpr std::size_t CHUNK_BYTES = 32;
    char chunk[2 * CHUNK_BYTES];
    while (count > 0) {
        const std::size_t n = count < CHUNK_BYTES ? count : CHUNK_BYTES;
        for (std::size_t i = 0; i < n; ++i) {
            std::memcpy(chunk + 2 * i, BYTE_DIGITS.pairs[bytes[i]], 2);
        }
        text.append(chunk, 2 * n);
        bytes += n;
        count -= n;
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
