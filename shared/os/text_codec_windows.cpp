// Windows-1251 to UTF-8 through the system's code page tables.
#include <windows.h>

#include "text_codec.h"

namespace korvel::platform {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

std::string Utf8FromCp1251(std::string_view bytes) {
    std::string utf8;
    for (const char byte : bytes) {
        wchar_t wide = 0;
        char narrow[4];
        if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) {
            utf8 += REPLACEMENT;
            continue;
        }
        const int length = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, narrow, 4, nullptr, nullptr);
        utf8.append(narrow, static_cast<size_t>(length));
    }
    return utf8;
}

}  // namespace korvel::platform
