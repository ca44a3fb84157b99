#include "status/log.h"

#include <cstdio>
#include <string>

namespace korvel {

void LogLine(std::string_view text) { LogLine({text}); }

void LogLine(std::initializer_list<std::string_view> parts) {
    // The line is put together once and written with one call, so that no line is split by
    // a write in between and the scan's per-tag lines cost one copy each. The buffer's storage
    // is kept for the next line; the library runs on one thread at a time.
    static std::string line;
    line.assign("** ");
    for (std::string_view part : parts) {
        line.append(part);
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace korvel
