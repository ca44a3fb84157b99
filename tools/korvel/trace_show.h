// korvel trace show FILE: a recorded trace, one readable line a call, with the tags each
// inventory listed and the sign records that block reads and writes carried.
#pragma once

#include <string>

namespace korvel::tool {

// Prints the trace at `path` on standard output; returns the exit code.
int ShowTrace(const std::string& path, bool json);

}  // namespace korvel::tool
