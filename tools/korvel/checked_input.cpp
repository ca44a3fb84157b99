#include "checked_input.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace korvel::tool {
namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The length of the UTF-8 sequence starting at `text[at]`, or 0 when it is not valid UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string Escaped(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

}  // namespace

std::string IdProblem(std::string_view id) {
    const std::string shown = "'" + Printable(id) + "'";
    if (id.empty()) {
        return "the tag ID is empty";
    }
    const auto bad = std::find_if_not(id.begin(), id.end(), IsHexDigit);
    if (bad != id.end()) {
        return "tag ID " + shown + " has '" + Printable(std::string_view(&*bad, 1)) +
               "', which is not a hex digit (0-9, A-F)";
    }
    if (std::any_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'f'; })) {
        std::string upper(id);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return "tag IDs are upper case, as survey lists them: did you mean " + upper + "?";
    }
    if (id.size() % 2 != 0) {
        return "tag ID " + shown + " has an odd number of digits (" + std::to_string(id.size()) +
               "); an ID has two per byte";
    }
    if (id.size() > LONGEST_ID) {
        return "the tag ID has " + std::to_string(id.size()) + " digits; an ID has at most " +
               std::to_string(LONGEST_ID);
    }
    if (!id.starts_with(ACCEPTED_PREFIX)) {
        return "tag ID " + shown + " lacks the accepted prefix " + std::string(ACCEPTED_PREFIX) +
               ": the library skips every tag without it";
    }
    return "";
}

std::optional<uint64_t> ParseNumber(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no sign, blank or "0x" of its own, so only digits get this far.
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string NumberRange::Refusal(std::string_view what, std::string_view given) const {
    return std::string(what) + " must be a number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + " (decimal, or hex with 0x), not '" + Printable(given) + "'";
}

std::optional<uint64_t> NumberIn(std::string_view text, NumberRange range, std::string_view what,
                                 std::string& problem) {
    const std::optional<uint64_t> value = ParseNumber(text);
    if (!value || *value < range.lowest || *value > range.highest) {
        problem = range.Refusal(what, text);
        return std::nullopt;
    }
    return value;
}

std::string Printable(std::string_view text) {
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
            continue;
        }
        size_t length = byte >= 0x80 ? Utf8Length(text, at) : 0;
        // U+0080 to U+009F are control characters too, some of which terminals obey.
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            length = 0;
        }
        if (length == 0) {
            shown += Escaped(byte);
            ++at;
        } else {
            shown.append(text, at, length);
            at += length;
        }
    }
    return shown;
}

}  // namespace korvel::tool
