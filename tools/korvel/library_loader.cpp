/*
 * Finds the Korvel library, loads it and fills tables of function pointers for the rest of the
 * tool to call through. LibraryPath picks the file, LoadSharedLibrary opens it, and
 * LoadKorvelLibrary binds the exports and then the simulator's control functions. A missing export
 * makes loading fail, while a missing control function just leaves its pointer null. Environment
 * variables that steer the library or the simulator must be set before loading.
 */
#include "library_loader.h"

#include <cstdlib>

#include "checked_input.h"
#include "environment.h"
#include "environment_names.h"
#include "executable_path.h"
#include "files.h"
#include "shared_library.h"

namespace korvel::tool {
namespace {

using Handle = void*;

// Binds one function pointer by name, found as the tool finds the simulator's functions too;
// reports the first missing export.
template <typename Function>
void Bind(Handle handle, const char* name, Function& function, std::string& missing) {
    korvel::platform::BindLibraryFunction(handle, name, function, missing,
                                          korvel::platform::FindLibraryOrSdkFunction);
}

}  // namespace

std::string ExecutableDirectory() { return platform::ExecutableDirectory(); }

std::string LibraryPath(const std::string& requested) {
    // A requested path is not checked here: a wrong one fails in loading instead of falling back
    // to another library.
    if (!requested.empty()) {
        return requested;
    }
    // A variable that is set but empty counts as not set.
    if (std::string from_environment =
            korvel::platform::EnvironmentValue(korvel::platform::LIBRARY_VARIABLE);
        !from_environment.empty()) {
        return from_environment;
    }
    const std::string file_name = platform::SharedLibraryFileName("Korvel");
    const std::string directory = platform::ExecutableDirectory();
    if (!directory.empty()) {
        const std::string beside = directory + "/" + file_name;
        // Without this check a path that does not exist would be returned and the system's search
        // never tried.
        if (platform::FileExists(beside)) {
            return beside;
        }
    }
    return file_name;
}

std::optional<LoadedLibrary> LoadKorvelLibrary(const std::string& path, std::string& error) {
    const Handle handle = LoadSharedLibrary(path, error);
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
    // Checked once after all twelve, before any pointer can reach a caller.
    if (!missing.empty()) {
        error = Printable(path) + " does not export " + missing;
        return std::nullopt;
    }
    library.sim = BindSimControl(handle);
    return library;
}

// Set while the program starts. A global in another source file must not use it in its own
// initializer, as the order between files is not fixed.
const std::string SDK_FILE_NAME = platform::SharedLibraryFileName("stapi");

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    std::string why;
    void* library = korvel::platform::OpenSharedLibrary(
        path, korvel::platform::Dependencies::AS_FOR_THE_PROGRAM, why);
    if (library == nullptr) {
        // The system's words repeat the path: both escaped, as all korvel echoes.
        error = "cannot load " + Printable(path) + ": " + Printable(why);
    }
    return library;
}

// Names that are not found are collected and dropped; callers ask SimControl what it can do. If
// only stsim_call is missing, Traces() is false and main refuses --trace with status 2, while
// ReportsField() and Replays() can still be true.
SimControl BindSimControl(void* library) {
    const Handle handle = library;
    SimControl sim;
    std::string absent;  // each may be missing: the SDK need not be the simulator
    Bind(handle, "stsim_field_error", sim.field_error, absent);
    Bind(handle, "stsim_field_warning", sim.field_warning, absent);
    Bind(handle, "stsim_call_count", sim.call_count, absent);
    Bind(handle, "stsim_call", sim.call, absent);
    Bind(handle, "stsim_clear_calls", sim.clear_calls, absent);
    Bind(handle, "stsim_set_call_logging", sim.set_call_logging, absent);
    Bind(handle, "stsim_replay_error", sim.replay_error, absent);
    Bind(handle, "stsim_replay_state", sim.replay_state, absent);
    return sim;
}

}  // namespace korvel::tool
