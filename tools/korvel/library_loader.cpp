#include "library_loader.h"

#include <cstdlib>

#include "platform.h"

namespace korvel::tool {
namespace {

using Handle = void*;

// Binds one function pointer by symbol name; reports the first missing export.
template <typename Function>
void Bind(Handle handle, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(platform::FindSymbol(handle, name));
    if (function == nullptr && missing.empty()) {
        missing = name;
    }
}

template <typename Function>
void BindOptional(Handle handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(platform::FindSymbol(handle, name));
}

}  // namespace

std::string ExecutableDirectory() { return platform::ExecutableDirectory(); }

std::string LibraryPath(const std::string& requested) {
    if (!requested.empty()) {
        return requested;
    }
    if (const char* from_environment = std::getenv("KORVEL_LIBRARY");
        from_environment != nullptr && *from_environment != '\0') {
        return from_environment;
    }
    const std::string file_name = platform::SharedLibraryFileName("Korvel");
    const std::string directory = platform::ExecutableDirectory();
    if (!directory.empty()) {
        const std::string beside = directory + "/" + file_name;
        if (platform::FileExists(beside)) {
            return beside;
        }
    }
    return file_name;
}

std::optional<LoadedLibrary> LoadKorvelLibrary(const std::string& path, std::string& error) {
    const Handle handle = platform::LoadSharedLibrary(path, error);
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

const std::string SDK_FILE_NAME = platform::SharedLibraryFileName("stapi");

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    return platform::LoadSharedLibrary(path, error);
}

SimControl BindSimControl(void* library) {
    const Handle handle = library;
    SimControl sim;
    BindOptional(handle, "stsim_field_error", sim.field_error);
    BindOptional(handle, "stsim_field_warning", sim.field_warning);
    BindOptional(handle, "stsim_call_count", sim.call_count);
    BindOptional(handle, "stsim_call", sim.call);
    BindOptional(handle, "stsim_clear_calls", sim.clear_calls);
    BindOptional(handle, "stsim_set_call_logging", sim.set_call_logging);
    BindOptional(handle, "stsim_replay_error", sim.replay_error);
    BindOptional(handle, "stsim_replay_state", sim.replay_state);
    return sim;
}

}  // namespace korvel::tool
