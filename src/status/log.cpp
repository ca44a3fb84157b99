#include "status/log.h"

#include <cstdio>

namespace korvel {

void LogLine(std::string_view text) {
    std::printf("** %.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace korvel
