// Loading libKorvel the way a real host does and binding its exports by name.
#pragma once

#include <optional>
#include <string>

#include "korvel.h"
#include "stapi_sim.h"

namespace korvel::tool {

// The twelve exports of the library. Every one is bound, or loading fails.
struct KorvelApi {
    decltype(&::OpenReader) open_reader = nullptr;
    decltype(&::CloseReader) close_reader = nullptr;
    decltype(&::ReaderVersion) reader_version = nullptr;
    decltype(&::GetError) get_error = nullptr;
    decltype(&::SetPower) set_power = nullptr;
    decltype(&::GetPower) get_power = nullptr;
    decltype(&::GetOptimalPower) get_optimal_power = nullptr;
    decltype(&::WriteTag) write_tag = nullptr;
    decltype(&::SignTag) sign_tag = nullptr;
    decltype(&::ClearSign) clear_sign = nullptr;
    decltype(&::CheckTag) check_tag = nullptr;
    decltype(&::ReadTags) read_tags = nullptr;
};

// The simulator's control functions the tool uses. They exist only when the SDK behind the
// library is our simulator; with a real SDK every one stays null.
struct SimControl {
    decltype(&::stsim_field_error) field_error = nullptr;
    decltype(&::stsim_field_warning) field_warning = nullptr;
    decltype(&::stsim_call_count) call_count = nullptr;
    decltype(&::stsim_call) call = nullptr;
    decltype(&::stsim_clear_calls) clear_calls = nullptr;
    decltype(&::stsim_set_call_logging) set_call_logging = nullptr;
    decltype(&::stsim_replay_error) replay_error = nullptr;
    decltype(&::stsim_replay_state) replay_state = nullptr;

    bool ReportsField() const { return field_error != nullptr; }
    bool Traces() const { return call_count && call && clear_calls && set_call_logging; }
    bool Replays() const { return replay_error && replay_state; }
};

struct LoadedLibrary {
    std::string path;
    KorvelApi api;
    SimControl sim;
};

// The directory of this executable, where the library reads its settings file Korvel.ini; empty
// when the system does not say.
std::string ExecutableDirectory();

// Where the library is looked for: `requested` when not empty, else $KORVEL_LIBRARY, else the
// library file next to this executable when it is there, else the plain file name for the
// system's search path.
std::string LibraryPath(const std::string& requested);

// Loads the library at `path` and binds its exports. The library stays loaded until the
// process ends: its state (the open reader, the last error) lives as long as the tool runs.
// On failure returns nothing and says why in `error`. (Not "LoadLibrary": windows.h makes that
// name a macro.)
std::optional<LoadedLibrary> LoadKorvelLibrary(const std::string& path, std::string& error);

// The file name of a stapi library on this system: "libstapi.so", "stapi.dll".
extern const std::string SDK_FILE_NAME;

// Loads any shared library and leaves it loaded (the recording stapi, the SDK behind it); on
// failure returns null and says why in `error`.
void* LoadSharedLibrary(const std::string& path, std::string& error);

// The simulator's control functions that `library` (or its dependencies) exports; the others
// stay null.
SimControl BindSimControl(void* library);

}  // namespace korvel::tool
