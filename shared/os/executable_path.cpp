// What finding the executable's directory is on every platform.
#include "executable_path.h"

namespace korvel::platform {

std::string ExecutableDirectory() {
    const std::string path = ExecutablePath();
    const std::size_t separator = path.find_last_of(PATH_SEPARATORS);
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

}  // namespace korvel::platform
