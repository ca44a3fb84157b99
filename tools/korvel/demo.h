// korvel demo: a short scripted tour of the exports on the simulator's built-in field.
#pragma once

#include "session.h"

namespace korvel::tool {

// Runs the tour, explaining each step in one line. Returns 0 when every step behaved as the
// tour expects, 1 otherwise.
int RunDemo(Session& session);

}  // namespace korvel::tool
