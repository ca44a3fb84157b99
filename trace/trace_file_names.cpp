#include <array>
#include <cctype>
#include <string_view>

#include "trace_file.h"

namespace korvel::trace {

bool IsWindowsDeviceName(const std::string& path) {
    std::string_view name(path);
    if (const size_t separator = name.find_last_of("/\\"); separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    if (name.size() >= 2 && name[1] == ':') {
        name.remove_prefix(2);  // "C:nul", relative to drive C's folder, is the device too
    }
    // The device takes any extension, and a stream or a colon after it.
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string upper;
    for (const char c : name) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    constexpr std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                       "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : plain) {
        if (upper == device) {
            return true;
        }
    }
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    const std::string_view number = std::string_view(upper).substr(3);
    // A digit, or a superscript 1, 2 or 3 in UTF-8 or in the ANSI code page.
    constexpr std::array<std::string_view, 16> digits = {
        "0", "1", "2",        "3",        "4",        "5",    "6",    "7",
        "8", "9", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3", "\xB9", "\xB2", "\xB3"};
    for (const std::string_view digit : digits) {
        if (number == digit) {
            return true;
        }
    }
    return false;
}

}  // namespace korvel::trace
