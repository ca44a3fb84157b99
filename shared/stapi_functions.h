// The twelve SDK functions of a stapi library loaded at run time, bound by name: the recording
// stapi forwards to them, korvel probe calls them directly. Header-only over shared_library.h.
#pragma once

#include <string>

#include "shared_library.h"
#include "stapi.h"

namespace korvel::platform {

struct StapiFunctions {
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

// Binds all twelve from `library`; the first that it does not export goes into `missing`.
inline void BindStapiFunctions(void* library, StapiFunctions& sdk, std::string& missing,
                               FunctionLookup lookup = FindLibraryFunction) {
    const auto bind = [&](const char* name, auto& function) {
        BindLibraryFunction(library, name, function, missing, lookup);
    };
    bind("SkyeTek_DiscoverDevices", sdk.discover_devices);
    bind("SkyeTek_DiscoverReaders", sdk.discover_readers);
    bind("SkyeTek_FreeDevices", sdk.free_devices);
    bind("SkyeTek_FreeReaders", sdk.free_readers);
    bind("SkyeTek_GetTags", sdk.get_tags);
    bind("SkyeTek_FreeTags", sdk.free_tags);
    bind("SkyeTek_ReadTagData", sdk.read_tag_data);
    bind("SkyeTek_WriteTagData", sdk.write_tag_data);
    bind("SkyeTek_GetSystemParameter", sdk.get_system_parameter);
    bind("SkyeTek_SetSystemParameter", sdk.set_system_parameter);
    bind("SkyeTek_AllocateData", sdk.allocate_data);
    bind("SkyeTek_FreeData", sdk.free_data);
}

}  // namespace korvel::platform
