#include <windows.h>

#include "sdk_library.h"

namespace korvel::record {

void* OpenSdkLibrary(const std::string& path, std::string& error) {
    // The altered search path finds the real SDK's own dependencies next to it, not next to
    // the host, where this stapi.dll stands.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) {
        error = "LoadLibrary failed with Windows error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(library);
}

void* FindSdkFunction(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace korvel::record
