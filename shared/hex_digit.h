// The one reader of hexadecimal digits, for the library, the simulator and the trace format
// alike: header-only and free of everything else, so that all of them include it.
#pragma once

namespace korvel {

// Which letters count as digits: the sign record reads the ID text the library itself writes,
// in upper case, and takes nothing else for a digit; people's files may use either case.
enum class HexLetters { UPPER_CASE, EITHER_CASE };

// 0-9 for '0'-'9', 10-15 for 'A'-'F' (and 'a'-'f' with EITHER_CASE); -1 for any other character.
constexpr int HexDigitValue(char c, HexLetters letters) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (letters == HexLetters::EITHER_CASE && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace korvel
