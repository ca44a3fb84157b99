// Windows implementation of korvel's platform seam.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <vector>

#include "platform.h"

namespace korvel::tool::platform {

// _putenv_s changes the C library's copy of the environment, which getenv reads, in the
// process's runtime (msvcrt.dll) that the library and the simulator share with korvel.
void SetEnvironment(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

void UnsetEnvironment(const char* name) { _putenv_s(name, ""); }

bool IsTerminal(int descriptor) { return _isatty(descriptor) != 0; }

int Duplicate(int descriptor) { return _dup(descriptor); }

bool Redirect(int source, int target) { return _dup2(source, target) == 0; }

int OpenNullDevice() { return _open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT); }

void Close(int descriptor) { _close(descriptor); }

FILE* WriteStream(int descriptor) { return _fdopen(descriptor, "w"); }

std::string ExecutableDirectory() {
    // GetModuleFileNameA truncates silently when the room is short (the answer then fills it
    // all); grow it until the path fits. No Windows path is longer than 32767 characters.
    constexpr std::size_t kLongestPath = 32768;
    std::vector<char> room(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, room.data(), static_cast<DWORD>(room.size()));
        if (length == 0) {
            return {};
        }
        if (length < room.size()) {
            const std::string path(room.data(), length);
            const std::size_t separator = path.find_last_of("\\/");
            return separator == std::string::npos ? std::string() : path.substr(0, separator);
        }
        if (room.size() >= kLongestPath) {
            return {};
        }
        room.resize(room.size() * 2);
    }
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
