// The real SDK behind the recording stapi: loaded from the path in STAPI_RECORD_SDK on the
// first SDK call, with all twelve functions bound.
#pragma once

#include <string>

#include "environment_names.h"
#include "stapi.h"

namespace korvel::record {

inline constexpr const char* SDK_VARIABLE = platform::RECORD_SDK_VARIABLE;

struct RealSdk {
    std::string path;
    decltype(&SkyeTek_DiscoverDevices) discover_devices = nullptr;
    decltype(&SkyeTek_DiscoverReaders) discover_readers = nullptr;
    decltype(&SkyeTek_FreeDevices) free_devices = nullptr;
    decltype(&SkyeTek_FreeReaders) free_readers = nullptr;
    decltype(&SkyeTek_GetTags) get_tags = nullptr;
    decltype(&SkyeTek_FreeTags) free_tags = nullptr;
    decltype(&SkyeTek_ReadTagData) read_tag_data = nullptr;
    decltype(&SkyeTek_WriteTagData) write_tag_data = nullptr;
    decltype(&SkyeTek_GetSystemParameter) get_system_parameter = nullptr;
    decltype(&SkyeTek_SetSystemParameter) set_system_parameter = nullptr;
    decltype(&SkyeTek_AllocateData) allocate_data = nullptr;
    decltype(&SkyeTek_FreeData) free_data = nullptr;
};

// The loaded SDK, or nullptr when it cannot be had; the reason is then written to standard
// error once, on the first call.
const RealSdk* TheRealSdk();

}  // namespace korvel::record
