// The library's error texts are Windows-1251 bytes; people and JSON get UTF-8. iconv on POSIX,
// the system's code pages on Windows; the build compiles one.
#pragma once

#include <string>
#include <string_view>

namespace korvel::platform {

// Converts Windows-1251 bytes to UTF-8. ASCII passes unchanged; a byte that the code page
// leaves undefined (0x98) becomes U+FFFD, so the result is always valid UTF-8.
std::string Utf8FromCp1251(std::string_view bytes);

}  // namespace korvel::platform
