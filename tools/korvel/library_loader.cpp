#include "library_loader.h"

#include <cstdlib>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace korvel::tool {
namespace {

#if defined(_WIN32)
constexpr const char* kLibraryFileName = "Korvel.dll";
constexpr const char* kStapiName = "stapi.dll";

using Handle = HMODULE;

Handle OpenLibrary(const std::string& path, std::string& error) {
    Handle handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
    }
    return handle;
}

void* FindSymbol(Handle handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(handle, name));
}

std::string ThisExecutableDirectory() {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string_view full(path, length);
    const size_t slash = full.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(full.substr(0, slash));
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
#else
constexpr const char* kLibraryFileName = "libKorvel.so";
constexpr const char* kStapiName = "libstapi.so";

using Handle = void*;

Handle OpenLibrary(const std::string& path, std::string& error) {
    // RTLD_NOW: an unresolved symbol in the library or its SDK shows up here, not mid-command.
    Handle handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why ? why : "unknown reason");
    }
    return handle;
}

// dlsym on the library's handle also searches its dependencies, so the simulator's control
// functions resolve through the library that loaded it.
void* FindSymbol(Handle handle, const char* name) { return dlsym(handle, name); }

std::string ThisExecutableDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0) {
        return {};
    }
    const std::string_view full(path, static_cast<size_t>(length));
    const size_t slash = full.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(full.substr(0, slash));
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
#endif

// Binds one function pointer by symbol name; reports the first missing export.
template <typename Function>
void Bind(Handle handle, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(FindSymbol(handle, name));
    if (function == nullptr && missing.empty()) {
        missing = name;
    }
}

template <typename Function>
void BindOptional(Handle handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(FindSymbol(handle, name));
}

}  // namespace

std::string ExecutableDirectory() { return ThisExecutableDirectory(); }

std::string LibraryPath(const std::string& requested) {
    if (!requested.empty()) {
        return requested;
    }
    if (const char* from_environment = std::getenv("KORVEL_LIBRARY");
        from_environment != nullptr && *from_environment != '\0') {
        return from_environment;
    }
    const std::string directory = ThisExecutableDirectory();
    if (!directory.empty()) {
        const std::string beside = directory + "/" + kLibraryFileName;
        if (FileExists(beside)) {
            return beside;
        }
    }
    return kLibraryFileName;
}

std::optional<LoadedLibrary> LoadKorvelLibrary(const std::string& path, std::string& error) {
    const Handle handle = OpenLibrary(path, error);
    if (handle == nullptr) {
        return std::nullopt;
    }
    LoadedLibrary library;
    library.path = path;
    KorvelApi& api = library.api;
    std::string missing;
    Bind(handle, "OpenReader", api.open_reader, missing);
    Bind(handle, "CloseReader", api.close_reader, missing);
    Bind(handle, "ReaderVersion", api.reader_version, missing);
    Bind(handle, "GetError", api.get_error, missing);
    Bind(handle, "SetPower", api.set_power, missing);
    Bind(handle, "GetPower", api.get_power, missing);
    Bind(handle, "GetOptimalPower", api.get_optimal_power, missing);
    Bind(handle, KORVEL_WRITETAG_SYMBOL, api.write_tag, missing);
    Bind(handle, "SignTag", api.sign_tag, missing);
    Bind(handle, "ClearSign", api.clear_sign, missing);
    Bind(handle, "CheckTag", api.check_tag, missing);
    Bind(handle, "ReadTags", api.read_tags, missing);
    if (!missing.empty()) {
        error = path + " does not export " + missing;
        return std::nullopt;
    }
    library.sim = BindSimControl(handle);
    return library;
}

const char* const kStapiFileName = kStapiName;

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    return reinterpret_cast<void*>(OpenLibrary(path, error));
}

SimControl BindSimControl(void* library) {
    const auto handle = reinterpret_cast<Handle>(library);
    SimControl sim;
    BindOptional(handle, "stsim_field_error", sim.field_error);
    BindOptional(handle, "stsim_call_count", sim.call_count);
    BindOptional(handle, "stsim_call", sim.call);
    BindOptional(handle, "stsim_clear_calls", sim.clear_calls);
    BindOptional(handle, "stsim_replay_error", sim.replay_error);
    BindOptional(handle, "stsim_replay_state", sim.replay_state);
    return sim;
}

}  // namespace korvel::tool
