// Windows implementation of korvel's platform seam.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include "executable_path.h"
#include "platform.h"

namespace korvel::tool::platform {

// _putenv_s changes the C library's copy of the environment, which getenv reads, in the
// process's runtime (msvcrt.dll) that the library and the simulator share with korvel.
void SetEnvironment(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

void UnsetEnvironment(const char* name) { _putenv_s(name, ""); }

bool IsTerminal(int descriptor) { return _isatty(descriptor) != 0; }

int Duplicate(int descriptor) { return _dup(descriptor); }

bool Redirect(int source, int target) { return _dup2(source, target) == 0; }

bool IsOpen(int descriptor) { return _get_osfhandle(descriptor) != -1; }

int OpenNullDevice() { return _open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT); }

int OpenNullInput() { return _open("NUL", _O_RDONLY | _O_BINARY); }

void Close(int descriptor) { _close(descriptor); }

FILE* WriteStream(int descriptor) { return _fdopen(descriptor, "w"); }

std::string ExecutableDirectory() {
    const std::string path = korvel::platform::ExecutablePath();
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// The install rules keep korvel's layout on Windows: the recording stapi.dll in bin/record/,
// the simulator beside korvel.exe.
std::vector<RecordLayout> RecordLayouts(const std::string& executable_directory) {
    return {{executable_directory + "/record", executable_directory}};
}

std::string SharedLibraryFileName(const std::string& base) { return base + ".dll"; }

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    const HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) {
        error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
    }
    return reinterpret_cast<void*>(library);
}

// GetProcAddress searches the one module only: the simulator's control functions are looked
// for in stapi.dll as well, the module the library imports them from.
void* FindSymbol(void* library, const char* name) {
    if (void* found =
            reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name))) {
        return found;
    }
    const HMODULE sdk = GetModuleHandleA("stapi.dll");
    return sdk == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(sdk, name));
}

}  // namespace korvel::tool::platform
