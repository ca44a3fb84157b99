// The settings file on Windows: opened once, for this reader alone as the file has always been
// probed, and read through that handle, so that what was tested is what is read. The profile
// reader of Windows (GetPrivateProfileInt) would open the file again by name; the text is read
// the way it reads integer keys instead (profile_text.h).
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "profile_text.h"
#include "windows_handle.h"
#include "windows_path.h"

namespace korvel::platform {
namespace {

// Everything the handle reads, up to an error or the end.
std::string ReadAll(HANDLE file) {
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        content.append(chunk, got);
    }
    return content;
}

// The profile text as the profile reader sees it: a UTF-16 file (marked by its byte order mark)
// as UTF-8, a UTF-8 file without its mark, any other file as its bytes.
std::string ProfileText(std::string content) {
    if (content.size() >= 2 && content[0] == '\xFF' && content[1] == '\xFE') {
        std::wstring wide((content.size() - 2) / 2, L'\0');
        for (std::size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(content[2 + 2 * i]) |
                                           static_cast<unsigned char>(content[3 + 2 * i]) << 8);
        }
        return Utf8Path(wide);
    }
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) {
        content.erase(0, 3);
    }
    return content;
}

}  // namespace

std::optional<std::vector<std::int32_t>> ReadSettingsInts(const std::string& path,
                                                          const std::string& section,
                                                          const std::vector<std::string>& keys,
                                                          std::int32_t fallback) {
    // No sharing: while another program holds the file open, it counts as absent. A directory
    // does not open this way.
    const Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::string content = ProfileText(ReadAll(file.Get()));
    return ProfileIntsOr(content, section, keys, fallback);
}

}  // namespace korvel::platform
