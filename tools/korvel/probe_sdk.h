// The SDK that korvel probe calls directly, as a host of the SDK like the recording stapi: the
// simulator beside korvel or the SDK named by --sdk, loaded with the shared loader the way
// --sdk and --record load it; with a trace to write, the recording stapi stands in front of it.
#pragma once

#include <optional>
#include <string>

#include "library_loader.h"
#include "stapi_functions.h"

namespace korvel::tool {

struct ProbeSdk {
    std::string path;                        // the SDK: --sdk PATH, or the simulator
    korvel::platform::StapiFunctions calls;  // what the probe calls: the recorder's when recording
    // The simulator's control functions; all null with another SDK.
    SimControl sim;
    decltype(&::stsim_outstanding) outstanding = nullptr;
    decltype(&::stsim_release_errors) release_errors = nullptr;
    decltype(&::stsim_release_error) release_error = nullptr;

    bool KeepsAccounts() const { return outstanding && release_errors && release_error; }
};

// Where the probe's SDK is (--sdk, else the simulator), as a full path, and the recording stapi
// to put in front of it when the probe records a trace (else empty).
struct ProbeSdkPlace {
    std::string sdk;
    std::string recorder;
};

// The place of the SDK at `sdk` (the simulator when empty), with the recording stapi when
// `recording`. On failure returns nothing and says why.
std::optional<ProbeSdkPlace> FindProbeSdk(const std::string& sdk, bool recording,
                                          std::string& error);

// Loads the SDK at `place` and, when `trace` is not empty, the recording stapi in front of it,
// writing that trace. On failure returns nothing and says why.
std::optional<ProbeSdk> LoadProbeSdk(const ProbeSdkPlace& place, const std::string& trace,
                                     std::string& error);

}  // namespace korvel::tool
