// The one hexadecimal formatter, for the library, the simulator, the recorder and the korvel
// tool alike: upper-case digits, high nibble first. Header-only and free of everything else of
// the library, so that all of them include it (target `korvel_shared`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace korvel {

// '0'-'9' for 0-9 and 'A'-'F' for 10-15; only the low four bits of `value` count.
constexpr char HexChar(unsigned value) {
    value &= 0x0F;
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

namespace hex_detail {

// The two digits of every byte value: ID texts are formatted once per tag and inventory, so a
// byte costs one table look-up and one two-character copy.
struct ByteDigits {
    char pairs[256][2];
    constexpr ByteDigits() : pairs() {
        for (unsigned value = 0; value < 256; ++value) {
            pairs[value][0] = HexChar(value >> 4);
            pairs[value][1] = HexChar(value);
        }
    }
};
inline constexpr ByteDigits BYTE_DIGITS;

}  // namespace hex_detail

// Writes two digits per byte at `out`, 2 * bytes.size() characters and no terminator.
inline void WriteHexBytes(char* out, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        std::memcpy(out, hex_detail::BYTE_DIGITS.pairs[byte], 2);
        out += 2;
    }
}

// Appends two digits per byte, with `separator` between bytes: "0491", or "04 91" with " ".
inline void AppendHexBytes(std::string& text, std::span<const std::uint8_t> bytes,
                           std::string_view separator = {}) {
    if (!separator.empty()) {
        text.reserve(text.size() + bytes.size() * (2 + separator.size()));
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0) {
                text += separator;
            }
            text.append(hex_detail::BYTE_DIGITS.pairs[bytes[i]], 2);
        }
        return;
    }
    // In chunks through a local buffer: one append per 32 bytes instead of one per digit.
    constexpr std::size_t CHUNK_BYTES = 32;
    char chunk[2 * CHUNK_BYTES];
    while (!bytes.empty()) {
        const std::size_t n = bytes.size() < CHUNK_BYTES ? bytes.size() : CHUNK_BYTES;
        WriteHexBytes(chunk, bytes.first(n));
        text.append(chunk, 2 * n);
        bytes = bytes.subspan(n);
    }
}

// The bytes as AppendHexBytes writes them, on their own.
inline std::string HexBytesText(std::span<const std::uint8_t> bytes,
                                std::string_view separator = {}) {
    std::string text;
    AppendHexBytes(text, bytes, separator);
    return text;
}

// The value in hexadecimal without leading zeros ("0" for 0).
inline std::string HexText(std::uint32_t value) {
    std::string text;
    do {
        text.insert(text.begin(), HexChar(value));
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace korvel
