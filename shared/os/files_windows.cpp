#include <windows.h>

#include "files.h"

namespace korvel::platform {

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace korvel::platform
