// The INI reading of the POSIX platform, on text already in memory, so that it can be tested
// without files. It reads integer keys the way the Windows profile reader does. The library's
// POSIX settings reader and korvel probe, which reads the settings as the library would, share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::platform {

// The integer value of `key` in `section` of INI `content`, or nullopt when the section or key
// is missing or the value is empty. Section and key names compare without regard to case;
// blanks around names and values are trimmed; lines starting with ';' are comments; CRLF and LF
// both end lines; the first occurrence of a section and of a key counts. A value is an optional
// sign and decimal digits, or "0x" and hex digits; reading stops at the first other character,
// so "25abc" is 25 and "abc" is 0. Digits beyond 32 bits wrap.
std::optional<std::int32_t> ProfileInt(std::string_view content, std::string_view section,
                                       std::string_view key);

// The values of several keys of one section, each as ProfileInt reads it, in one pass.
std::vector<std::optional<std::int32_t>> ProfileInts(std::string_view content,
                                                     std::string_view section,
                                                     const std::vector<std::string>& keys);

}  // namespace korvel::platform
