#include <cstdlib>

#include "platform/platform.h"

namespace korvel::platform {

const char* ZoneRulesText() {
#if defined(_WIN32)
    // The C runtime reads TZ when it pleases: no text of the zone's rules can be trusted.
    return nullptr;
#else
    return std::getenv("TZ");
#endif
}

}  // namespace korvel::platform
