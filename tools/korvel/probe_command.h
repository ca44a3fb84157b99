// korvel probe as a command: the settings file read as the library would read it, the SDK
// loaded (recorded into the pack's trace with --pack), the checks run with their progress, the
// summary or the JSON object printed, and the pack written.
#pragma once

#include "command_line.h"
#include "output.h"

namespace korvel::tool {

// Runs `korvel probe`; returns the exit code: 0 only when every check is ok.
int RunProbeCommand(const Options& options, const Request& request, Output& output);

}  // namespace korvel::tool
