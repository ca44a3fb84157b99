// Utf8Character: the one reader of UTF-8 characters, for the trace format (which escapes bytes
// that are not UTF-8) and the tool (which shows a text's characters and escapes the rest).
// Header-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

// The length of the well-formed UTF-8 character at the start of `text` (no overlong forms,
// no surrogates, nothing past U+10FFFF), its code in `code`; 0 when there is none.
inline std::size_t Utf8Character(std::string_view text, std::uint32_t& code) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t low = 0;  // the least code of that length
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace korvel
