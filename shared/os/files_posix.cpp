#include <unistd.h>

#include "files.h"

namespace korvel::platform {

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace korvel::platform
