#include <dlfcn.h>

#include "shared_library.h"

namespace korvel::platform {

void* OpenSharedLibrary(const std::string& path, Dependencies, std::string& why) {
    // RTLD_NOW: an unresolved symbol shows up here, not in the middle of a call. RTLD_LOCAL: the
    // library's names stay out of the global scope, where the recording stapi's already are.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        why = reason != nullptr ? reason : "unknown reason";
    }
    return library;
}

void* FindLibraryFunction(void* library, const char* name) { return dlsym(library, name); }

// dlsym on a library's handle also searches its dependencies, so the simulator's control
// functions resolve through the library that loaded it.
void* FindLibraryOrSdkFunction(void* library, const char* name) {
    return FindLibraryFunction(library, name);
}

std::string SharedLibraryFileName(const std::string& base) { return "lib" + base + ".so"; }

}  // namespace korvel::platform
