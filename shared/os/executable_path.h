// The full path of the running program, for the library (which finds Korvel.ini beside its
// host) and the korvel tool (which finds the library beside itself).
#pragma once

#include <string>

namespace korvel::platform {

// Full path of the executable of the current process, of any length; empty when unknown. On
// Windows in UTF-8, for the calls of windows_path.h.
std::string ExecutablePath();

// The directory of this executable: its path cut at the last directory separator; empty when
// the system does not say.
std::string ExecutableDirectory();

// The characters that end a directory in a path of this system: "/", or "\\/" on Windows.
extern const char PATH_SEPARATORS[];

}  // namespace korvel::platform
