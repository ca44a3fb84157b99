// The one place where this stapi loads another at run time: the real SDK it records. POSIX
// builds use dlopen, Windows builds LoadLibrary; the build compiles one of the two.
#pragma once

#include <string>

namespace korvel::record {

// Loads the library at `path`, or returns nullptr and says why in `error`.
void* OpenSdkLibrary(const std::string& path, std::string& error);

// The address of the exported function `name`, or nullptr.
void* FindSdkFunction(void* library, const char* name);

}  // namespace korvel::record
