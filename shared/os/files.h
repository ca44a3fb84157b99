// What the korvel tool asks of the file system beyond opening files.
#pragma once

#include <string>

namespace korvel::platform {

// True when a file exists at `path`.
bool FileExists(const std::string& path);

}  // namespace korvel::platform
