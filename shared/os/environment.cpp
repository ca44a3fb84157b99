// What reading the environment is on every platform: getenv.
#include "environment.h"

#include <cstdlib>

namespace korvel::platform {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace korvel::platform
