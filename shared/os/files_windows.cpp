#include <windows.h>

#include "files.h"
#include "windows_path.h"

namespace korvel::platform {

// The wide-character call finds a file in a folder of any script, whatever the ANSI code page.
bool FileExists(const std::string& path) {
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace korvel::platform
