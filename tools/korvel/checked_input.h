// What korvel checks in its input before any library call: tag IDs and numbers, each refused
// with a message that says what would be right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvel_build_config.h"

namespace korvel::tool {

// The accepted prefix the library was built with: no other tag is ever compared or written.
inline constexpr std::string_view ACCEPTED_PREFIX = KORVEL_ACCEPTED_PREFIX;

// The longest ID text taken: 64 ID bytes, more than any tag protocol carries.
inline constexpr size_t LONGEST_ID = 128;

// What is wrong with an ID text, or "" when the library can match it: upper-case hex digits,
// two per byte, the accepted prefix first. A lower-case ID is refused with its upper-case
// spelling: the library compares IDs exactly.
std::string IdProblem(std::string_view id);

// A whole number: decimal digits, or "0x" and hex digits. No sign, no blanks, no octal.
std::optional<uint64_t> ParseNumber(std::string_view text);

// The range of a number argument, and the message for a value outside it.
struct NumberRange {
    uint64_t lowest;
    uint64_t highest;

    // "N must be a number from 1 to 100 (decimal, or hex with 0x), not 'x'"
    std::string Refusal(std::string_view what, std::string_view given) const;
};

// The value of `text` when it is a number inside `range`; else nothing and `problem` says why.
std::optional<uint64_t> NumberIn(std::string_view text, NumberRange range, std::string_view what,
                                 std::string& problem);

// `text` with every byte that is not printable ASCII or part of valid UTF-8, and every control
// character, shown as \xHH, so that no input reaches a terminal or a JSON string raw.
std::string Printable(std::string_view text);

}  // namespace korvel::tool
