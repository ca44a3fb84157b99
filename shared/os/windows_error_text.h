// The words Windows has for one of its error numbers, for messages that would otherwise say
// only "Windows error 126". Included by Windows sources alone.
#pragma once

#include <windows.h>

#include <string>

namespace korvel::platform {

// "Windows error N: what the system says" in UTF-8, the number alone when it has no words.
inline std::string WindowsErrorText(DWORD code) {
    std::string text = "Windows error " + std::to_string(code);
    wchar_t* words = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    if (length != 0 && words != nullptr) {
        DWORD end = length;
        while (end > 0 && (words[end - 1] == L'\r' || words[end - 1] == L'\n' ||
                           words[end - 1] == L' ' || words[end - 1] == L'.')) {
            --end;
        }
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(end), nullptr, 0,
                                              nullptr, nullptr);
        if (bytes > 0) {
            std::string utf8(static_cast<size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(end), utf8.data(), bytes,
                                nullptr, nullptr);
            text += ": " + utf8;
        }
    }
    if (words != nullptr) {
        LocalFree(words);
    }
    return text;
}

}  // namespace korvel::platform
