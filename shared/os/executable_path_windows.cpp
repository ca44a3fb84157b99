// The executable's path on Windows, for the library and the korvel tool alike.
#include <windows.h>

#include <vector>

#include "executable_path.h"
#include "windows_path.h"

namespace korvel::platform {

std::string ExecutablePath() {
    // Asked for in UTF-16 and given as UTF-8: the ANSI call answers '?' for every character its
    // code page cannot spell, a path that names nothing. GetModuleFileNameW truncates silently
    // when the room is short (the answer then fills it all); grow it until the path fits. No
    // Windows path is longer than 32767 characters.
    constexpr std::size_t LONGEST_PATH = 32768;
    std::vector<wchar_t> room(512);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, room.data(), static_cast<DWORD>(room.size()));
        if (length == 0) {
            return {};
        }
        if (length < room.size()) {
            return Utf8Path(std::wstring_view(room.data(), length));
        }
        if (room.size() >= LONGEST_PATH) {
            return {};
        }
        room.resize(room.size() * 2);
    }
}

const char PATH_SEPARATORS[] = "\\/";

}  // namespace korvel::platform
