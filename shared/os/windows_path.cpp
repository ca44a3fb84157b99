/*
 * Converts paths between narrow strings and UTF-16, each time in two passes: the first call
 * measures, the second fills a string of that size. An empty result for a non-empty path is the
 * only sign of failure, and WidePath relies on it to choose the code page.
 */
#include <windows.h>

#include "windows_path.h"

namespace korvel::platform {
namespace {

std::wstring Widened(std::string_view path, UINT code_page, DWORD flags) {
    if (path.empty()) {
        return {};
    }
    const int size = static_cast<int>(path.size());
    const int length = MultiByteToWideChar(code_page, flags, path.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, flags, path.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::wstring WidePath(std::string_view path) {
    std::wstring wide = Widened(path, CP_UTF8, MB_ERR_INVALID_CHARS);
    // The strict pass refuses malformed UTF-8: a lone byte 0xE9 gives an empty string here, and
    // the path is then read in the ANSI code page.
    if (wide.empty() && !path.empty()) {
        wide = Widened(path, CP_ACP, 0);
    }
    return wide;
}

std::string Utf8Path(std::wstring_view path) {
    if (path.empty()) {
        return {};
    }
    const int size = static_cast<int>(path.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace korvel::platform
