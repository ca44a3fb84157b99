/*
 * Turns raw words from the user into checked values, or into a message that says what is wrong.
 * IdProblem and NumberIn build the refusals, and the user's text goes into them through Printable,
 * so a stray escape byte in an argument can't act on the terminal. ParseNumber does the pure
 * conversion, and NumberIn adds the range and the wording. The functions keep no state between
 * calls.
 */
#include "checked_input.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "utf8.h"

namespace korvel::tool {
namespace {

// The cast matters: where char is signed, a byte such as 0xC3 would be negative, and isxdigit is
// undefined for that.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The result is four characters, such as \x1B, so the buffer of eight has room for the terminator.
std::string Escaped(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

}  // namespace

// The first failing check decides the message. The hex check must precede the case check, so that
// only hex digits are ever raised to upper case; "e2a" is then answered with "E2A", although its
// odd length would be refused next.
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

// "0x1F" gives 31 and "010" gives ten. A bare "0x" is too short to count as a prefix, so it is
// read as decimal and refused at the "x".
std::optional<uint64_t> ParseNumber(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no sign, blank or "0x" of its own, so only digits get this far.
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Stopping early is a refusal too, so "12abc" is not 12; a value beyond 64 bits comes back as
    // an error, not wrapped.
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
    // Both ends of the range are allowed. `problem` is written only on refusal, so callers that
    // test it must pass it in empty.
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
        uint32_t code = 0;
        size_t length = byte >= 0x80 ? Utf8Character(text.substr(at), code) : 0;
        // U+0080 to U+009F are control characters too, some of which terminals obey.
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            length = 0;
        }
        if (length == 0) {
            // Only one byte is consumed and the next is judged afresh, so the pair C2 9B is shown
            // as \xC2\x9B.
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
