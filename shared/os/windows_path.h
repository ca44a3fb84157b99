// Paths on Windows: the library, the simulator and the tool keep them as narrow strings, and
// hand them to the wide-character calls, which name every file whatever the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace korvel::platform {

// The path for a wide-character call: UTF-8 when `path` is well-formed UTF-8 (as the paths
// this code makes itself are), else text in the ANSI code page (as a host's ANSI path is).
// ASCII reads the same either way.
std::wstring WidePath(std::string_view path);

// UTF-8 of a wide-character path, as WidePath reads it back; empty for an empty path.
std::string Utf8Path(std::wstring_view path);

}  // namespace korvel::platform
