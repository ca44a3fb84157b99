#include <dlfcn.h>

#include "sdk_library.h"

namespace korvel::record {

void* OpenSdkLibrary(const std::string& path, std::string& error) {
    // RTLD_LOCAL: the real SDK's names stay out of the global scope, where ours already are.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "dlopen failed";
    }
    return library;
}

void* FindSdkFunction(void* library, const char* name) { return dlsym(library, name); }

}  // namespace korvel::record
