// The executable's path on POSIX, for the library and the korvel tool alike.
#include <unistd.h>

#include <vector>

#include "executable_path.h"

namespace korvel::platform {

std::string ExecutablePath() {
    // readlink does not say whether it truncated, so grow the room until the answer fits.
    std::vector<char> room(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", room.data(), room.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < room.size()) {
            return std::string(room.data(), static_cast<std::size_t>(length));
        }
        room.resize(room.size() * 2);
    }
}

const char PATH_SEPARATORS[] = "/";

}  // namespace korvel::platform
