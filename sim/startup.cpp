// What the simulator does when the library is loaded: the latency profile named by
// STAPI_SIM_LATENCY, and a replay of the trace named by STAPI_SIM_REPLAY, or else the field
// file named by STAPI_SIM_FIELD, or else the demo field.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "demo_field.h"
#include "environment.h"
#include "environment_names.h"
#include "field_file.h"
#include "latency.h"
#include "replay.h"
#include "reset.h"
#include "simulator_lock.h"
#include "world.h"

namespace {

using korvel::platform::EnvironmentValue;

std::optional<std::string>& StartupError() {
    static std::optional<std::string> error;
    return error;
}

std::optional<std::string>& StartupWarning() {
    static std::optional<std::string> warning;
    return warning;
}

void ChooseLatencyAtStart() {
    const std::string name = EnvironmentValue(korvel::platform::SIM_LATENCY_VARIABLE);
    if (name.empty()) {
        return;
    }
    if (const auto profile = stsim::LatencyProfile(name)) {
        stsim::SetLoadLatency(*profile);
    } else {
        std::fprintf(stderr, "stapi sim: unknown %s '%s' (zero or realistic)\n",
                     korvel::platform::SIM_LATENCY_VARIABLE, name.c_str());
    }
}

std::optional<std::string>& ReplayError() {
    static std::optional<std::string> error;
    return error;
}

// Whether a replay was asked for; a trace that cannot be replayed leaves an empty world.
bool ReplayAtStart() {
    const std::string path = EnvironmentValue(korvel::platform::SIM_REPLAY_VARIABLE);
    if (path.empty()) {
        return false;
    }
    std::string error;
    if (!stsim::StartReplay(path, error)) {
        stsim::ResetWorld();
        ReplayError() = error;
        std::fprintf(stderr, "stapi sim: %s\n", error.c_str());
    }
    return true;
}

void LoadAtStart() {
    try {
        ChooseLatencyAtStart();
        if (ReplayAtStart()) {
            return;
        }
        const std::string path = EnvironmentValue(korvel::platform::SIM_FIELD_VARIABLE);
        if (path.empty()) {
            stsim::LoadDemoField();
            return;
        }
        std::string error;
        std::string warning;
        const bool loaded = stsim::LoadFieldFile(path, error, warning);
        if (!warning.empty()) {
            StartupWarning() = warning;
            std::fprintf(stderr, "stapi sim: warning: %s\n", warning.c_str());
        }
        if (!loaded) {
            // An empty world: a host then finds no device, and the line below says why.
            stsim::ResetWorld();
            StartupError() = error;
            std::fprintf(stderr, "stapi sim: %s\n", error.c_str());
        }
    } catch (...) {
        StartupError() = "simulator out of memory at load";
    }
}

// A dynamic initializer runs when the library is loaded, on every platform, before any SDK
// function can be called.
[[maybe_unused]] const bool loaded_at_start = (LoadAtStart(), true);

}  // namespace

extern "C" {

STAPI_API const char* stsim_field_error(void) {
    const stsim::SimulatorLock lock;
    return StartupError() ? StartupError()->c_str() : nullptr;
}

STAPI_API const char* stsim_field_warning(void) {
    return StartupWarning() ? StartupWarning()->c_str() : nullptr;
}

STAPI_API const char* stsim_replay_error(void) {
    const stsim::SimulatorLock lock;
    return ReplayError() ? ReplayError()->c_str() : nullptr;
}

}  // extern "C"
