// The executable's path on Windows, for the library and the korvel tool alike.
#include <windows.h>

#include <vector>

#include "executable_path.h"

namespace korvel::platform {

std::string ExecutablePath() {
    // GetModuleFileNameA truncates silently when the room is short (the answer then fills it
    // all); grow it until the path fits. No Windows path is longer than 32767 characters.
    constexpr std::size_t LONGEST_PATH = 32768;
    std::vector<char> room(512);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, room.data(), static_cast<DWORD>(room.size()));
        if (length == 0) {
            return {};
        }
        if (length < room.size()) {
            return std::string(room.data(), length);
        }
        if (room.size() >= LONGEST_PATH) {
            return {};
        }
        room.resize(room.size() * 2);
    }
}

const char PATH_SEPARATORS[] = "\\/";

}  // namespace korvel::platform
