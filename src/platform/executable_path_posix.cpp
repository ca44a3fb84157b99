// The executable's path on POSIX: in a file of its own, since korvel asks for it too.
#include <unistd.h>

#include <vector>

#include "platform/platform.h"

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

}  // namespace korvel::platform
