#include <windows.h>

#include "shared_library.h"
#include "windows_error_text.h"
#include "windows_path.h"

namespace korvel::platform {

void* OpenSharedLibrary(const std::string& path, Dependencies dependencies, std::string& why) {
    // The altered search path finds a library's own dependencies in its folder rather than the
    // program's: the real SDK's beside it, not beside the host, where the recording stapi.dll
    // stands.
    // The wide-character calls name a library in any folder, whatever the ANSI code page.
    const std::wstring wide = WidePath(path);
    const HMODULE library =
        dependencies == Dependencies::BESIDE_THE_LIBRARY
            ? LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
            : LoadLibraryW(wide.c_str());
    if (library == nullptr) {
        why = WindowsErrorText(GetLastError());
    }
    return reinterpret_cast<void*>(library);
}

void* FindLibraryFunction(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// GetProcAddress searches the one module only: the simulator's control functions are looked
// for in stapi.dll as well, the module the library imports them from.
void* FindLibraryOrSdkFunction(void* library, const char* name) {
    if (void* found = FindLibraryFunction(library, name)) {
        return found;
    }
    const HMODULE sdk = GetModuleHandleA("stapi.dll");
    return sdk == nullptr ? nullptr : FindLibraryFunction(reinterpret_cast<void*>(sdk), name);
}

std::string SharedLibraryFileName(const std::string& base) { return base + ".dll"; }

}  // namespace korvel::platform
