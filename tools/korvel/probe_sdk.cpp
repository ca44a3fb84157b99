#include "probe_sdk.h"

#include <cstdlib>
#include <filesystem>

#include "checked_input.h"
#include "environment.h"
#include "environment_names.h"
#include "files.h"
#include "output.h"
#include "record_replay.h"
#include "shared_library.h"

namespace korvel::tool {
namespace {

// The simulator of the first layout that has one: beside korvel, else the installed lib/.
std::string SimulatorPath(std::string& error) {
    std::string looked_at;
    for (const RecordLayout& layout : RecordLayouts(ExecutableDirectory())) {
        const std::string simulator = layout.sdk_directory + "/" + SDK_FILE_NAME;
        if (platform::FileExists(simulator)) {
            return simulator;
        }
        looked_at += (looked_at.empty() ? "" : " or ") + Printable(simulator);
    }
    error = "cannot load the simulator: there is none at " + looked_at;
    return "";
}

// A full path, which the loader needs to look for the SDK's own dependencies beside it.
std::string FullPath(const std::string& path) {
    std::error_code failure;
    const std::filesystem::path full = std::filesystem::absolute(path, failure);
    return failure ? path : full.string();
}

void* Load(const std::string& path, std::string& error) {
    std::string why;
    // The simulator prints a refused field file or trace while loading; the caller reports it.
    std::optional<SilencedStderr> quiet;
    for (const char* variable : {platform::SIM_FIELD_VARIABLE, platform::SIM_REPLAY_VARIABLE}) {
        if (!platform::EnvironmentValue(variable).empty()) {
            quiet.emplace();
            break;
        }
    }
    void* library = korvel::platform::OpenSharedLibrary(
        path, korvel::platform::Dependencies::BESIDE_THE_LIBRARY, why);
    if (library == nullptr) {
        // The system's words repeat the path: both escaped, as all korvel echoes.
        error = "cannot load the SDK " + Printable(path) + ": " + Printable(why);
    }
    return library;
}

bool BindCalls(void* library, const std::string& path, korvel::platform::StapiFunctions& calls,
               std::string& error) {
    std::string missing;
    korvel::platform::BindStapiFunctions(library, calls, missing,
                                         platform::FindLibraryOrSdkFunction);
    if (!missing.empty()) {
        error = Printable(path) + " does not export " + missing;
        return false;
    }
    return true;
}

}  // namespace

std::optional<ProbeSdkPlace> FindProbeSdk(const std::string& sdk, bool recording,
                                          std::string& error) {
    std::optional<RecordLayout> layout;
    if (recording) {
        layout = FindRecordLayout(error);
        if (!layout) {
            return std::nullopt;
        }
    }
    ProbeSdkPlace place;
    place.sdk = !sdk.empty() ? sdk
                : layout     ? layout->sdk_directory + "/" + SDK_FILE_NAME
                             : SimulatorPath(error);
    if (place.sdk.empty()) {
        return std::nullopt;
    }
    place.sdk = FullPath(place.sdk);
    if (layout) {
        place.recorder = layout->recorder_directory + "/" + SDK_FILE_NAME;
    }
    return place;
}

std::optional<ProbeSdk> LoadProbeSdk(const ProbeSdkPlace& place, const std::string& trace,
                                     std::string& error) {
    ProbeSdk probe;
    probe.path = place.sdk;
    void* library = Load(probe.path, error);
    if (library == nullptr || !BindCalls(library, probe.path, probe.calls, error)) {
        return std::nullopt;
    }
    probe.sim = BindSimControl(library);
    std::string absent;  // an SDK other than the simulator keeps no accounts
    const auto bind = [&](const char* name, auto& function) {
        korvel::platform::BindLibraryFunction(library, name, function, absent,
                                              platform::FindLibraryOrSdkFunction);
    };
    bind("stsim_outstanding", probe.outstanding);
    bind("stsim_release_errors", probe.release_errors);
    bind("stsim_release_error", probe.release_error);
    if (trace.empty()) {
        return probe;
    }
    // The recording stapi forwards to the same SDK, loaded once more on its first call (the
    // loader hands back the one already loaded), and writes every call into the trace.
    platform::SetEnvironment(platform::RECORD_SDK_VARIABLE, probe.path);
    platform::SetEnvironment(platform::RECORD_TRACE_VARIABLE, trace);
    const std::string& recorder = place.recorder;
    void* recording = LoadSharedLibrary(recorder, error);
    if (recording == nullptr) {
        error = "cannot load the recording stapi: " + error;
        return std::nullopt;
    }
    if (!BindCalls(recording, recorder, probe.calls, error)) {
        return std::nullopt;
    }
    return probe;
}

}  // namespace korvel::tool
