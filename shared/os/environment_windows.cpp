#include <stdlib.h>

#include "environment.h"

namespace korvel::platform {

// _putenv_s changes the C library's copy of the environment, which getenv reads, in the
// process's runtime (msvcrt.dll) that the library and the simulator share with the tool.
void SetEnvironment(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

// _putenv_s with an empty value removes the variable.
void UnsetEnvironment(const char* name) { _putenv_s(name, ""); }

}  // namespace korvel::platform
