#include "real_sdk.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "environment.h"
#include "forced_unwind.h"
#include "shared_library.h"

namespace korvel::record {
namespace {

// Loads and binds, or says why not.
std::optional<RealSdk> Load(std::string& error) {
    RealSdk sdk;
    sdk.path = platform::EnvironmentValue(SDK_VARIABLE);
    if (sdk.path.empty()) {
        error = std::string(SDK_VARIABLE) + " does not name the SDK to record";
        return std::nullopt;
    }
    std::string why;
    void* library =
        platform::OpenSharedLibrary(sdk.path, platform::Dependencies::BESIDE_THE_LIBRARY, why);
    if (library == nullptr) {
        error = "cannot load the SDK " + sdk.path + ": " + why;
        return std::nullopt;
    }
    std::string missing;
    platform::BindStapiFunctions(library, sdk, missing);
    if (!missing.empty()) {
        error = "the SDK " + sdk.path + " does not export " + missing;
        return std::nullopt;
    }
    // Pointed at this very file, every call would forward to itself for ever.
    if (sdk.get_tags == &SkyeTek_GetTags) {
        error = std::string(SDK_VARIABLE) + " names the recording stapi itself, not the SDK";
        return std::nullopt;
    }
    return sdk;
}

// Load, with running out of memory as one more reason for no SDK. A cancelled host thread
// (the library's dlopen is a cancellation point) unwinds on to its end.
KORVEL_CATCHES_FORCED_UNWIND std::optional<RealSdk> LoadOrSayWhy(std::string& error) {
    try {
        return Load(error);
    } catch (ForcedUnwind&) {
        throw;
    } catch (...) {
        error = "out of memory while loading the SDK";
        return std::nullopt;
    }
}

}  // namespace

const RealSdk* TheRealSdk() {
    // Loaded on the first call rather than when this library is loaded: on Windows a library
    // must not load another while the loader runs its initialisation.
    static std::once_flag once;
    static std::optional<RealSdk> sdk;
    std::call_once(once, [] {
        std::string error;
        sdk = LoadOrSayWhy(error);
        if (!sdk) {
            std::fprintf(stderr, "stapi record: %s; every SDK call fails\n", error.c_str());
        }
    });
    return sdk ? &*sdk : nullptr;
}

}  // namespace korvel::record
