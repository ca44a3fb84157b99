// The one way a program of ours loads a shared library at run time and binds its functions by
// name: the recording stapi loads the real SDK; the korvel tool loads the library, the recording
// stapi and the SDK it records. dlopen on POSIX, LoadLibrary on Windows; the build compiles one.
// The library itself never loads anything: it imports the SDK at load time.
#pragma once

#include <string>

namespace korvel::platform {

// Where Windows looks for the loaded library's own dependencies. POSIX has the one way.
enum class Dependencies {
    AS_FOR_THE_PROGRAM,  // the program's search order, its own folder first
    BESIDE_THE_LIBRARY,  // the loaded library's folder first; `path` must be a full path
};

// Loads the library at `path` with every symbol bound now and its names kept to itself, and
// leaves it loaded; on failure returns null and gives the system's reason in `why`.
void* OpenSharedLibrary(const std::string& path, Dependencies dependencies, std::string& why);

// The address of the exported `name` in `library` (on POSIX, or in the libraries it loaded);
// null when there is none.
void* FindLibraryFunction(void* library, const char* name);

// The address of the exported `name` in `library` or in the SDK it loaded (stapi): where the
// korvel tool finds the simulator's control functions through the library. Null when neither
// has it.
void* FindLibraryOrSdkFunction(void* library, const char* name);

// The file name of a shared library of this system built from `base`: "libKorvel.so",
// "Korvel.dll".
std::string SharedLibraryFileName(const std::string& base);

using FunctionLookup = void* (*)(void* library, const char* name);

// Points `function` at the export `name` of `library`, found through `lookup`. When there is
// none it stays null and, if `missing` is still empty, the name goes there: binding a table of
// functions reports its first gap.
template <class Function>
void BindLibraryFunction(void* library, const char* name, Function& function, std::string& missing,
                         FunctionLookup lookup = FindLibraryFunction) {
    function = reinterpret_cast<Function>(lookup(library, name));
    if (function == nullptr && missing.empty()) {
        missing = name;
    }
}

}  // namespace korvel::platform
