// korvel shell: commands from standard input, one per line, on one open reader.
#pragma once

#include <cstdio>

#include "session.h"

namespace korvel::tool {

// Runs every line of `input` until its end or "quit". With `interactive`, prompts before each
// line. Returns the highest exit code of its lines: 0 when all succeeded, 1 when a command
// failed, 2 when a line was not understood. An input that cannot be read, or a line longer than
// MAX_SHELL_LINE_BYTES, ends the session with an error line and exit code 1 at least.
int RunShell(Session& session, std::FILE* input, bool interactive);

}  // namespace korvel::tool
