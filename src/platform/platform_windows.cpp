// Windows implementation of the platform seam.
#include <windows.h>

#include <time.h>

#include <vector>

#include "platform/platform.h"
#include "windows_path.h"

namespace korvel::platform {

bool FileReadable(const std::string& path) {
    // Opened as an existing file with no sharing, the way the settings file has always been
    // probed; a directory does not open this way.
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

void RealSleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::int64_t RealCurrentTime() { return static_cast<std::int64_t>(_time64(nullptr)); }

std::optional<std::tm> LocalTime(std::int64_t time_value) {
    const __time64_t value = time_value;
    std::tm local{};
    if (_localtime64_s(&local, &value) != 0) {
        return std::nullopt;
    }
    return local;
}

std::int64_t MakeLocalTime(std::tm local) { return static_cast<std::int64_t>(_mktime64(&local)); }

}  // namespace korvel::platform
