// The real SDK behind the recording stapi: loaded from the path in STAPI_RECORD_SDK on the
// first SDK call, with all twelve functions bound.
#pragma once

#include <string>

#include "environment_names.h"
#include "stapi_functions.h"

namespace korvel::record {

inline constexpr const char* SDK_VARIABLE = platform::RECORD_SDK_VARIABLE;

struct RealSdk : platform::StapiFunctions {
    std::string path;
};

// The loaded SDK, or nullptr when it cannot be had; the reason is then written to standard
// error once, on the first call.
const RealSdk* TheRealSdk();

}  // namespace korvel::record
