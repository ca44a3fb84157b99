// The full path of the running program, for the library (which finds Korvel.ini beside its
// host) and the korvel tool (which finds the library beside itself).
#pragma once

#include <string>

namespace korvel::platform {

// Full path of the executable of the current process, of any length; empty when unknown.
std::string ExecutablePath();

}  // namespace korvel::platform
