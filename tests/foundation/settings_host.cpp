// A minimal host: opens the reader once and prints, after the library's own "** " lines, what
// it got back as key=value lines. host_settings_test.cpp copies it into directories of its
// choosing and runs it there.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "korvel.h"

namespace {

// The file the library was loaded from.
std::string LibraryFile() {
#if defined(_WIN32)
    HMODULE module = nullptr;
    char path[32768] = "";
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&OpenReader), &module) == 0 ||
        GetModuleFileNameA(module, path, sizeof path) == 0) {
        return "unknown";
    }
    return path;
#else
    Dl_info library{};
    const bool located = dladdr(reinterpret_cast<void*>(&OpenReader), &library) != 0;
    return located && library.dli_fname != nullptr ? library.dli_fname : "unknown";
#endif
}

// The simulator's count of SDK objects not given back, when a simulator stands behind the
// library.
std::optional<unsigned> SdkObjectsOutstanding() {
    using Outstanding = unsigned (*)();
#if defined(_WIN32)
    const HMODULE sdk = GetModuleHandleA("stapi.dll");
    const auto outstanding = sdk == nullptr ? nullptr
                                            : reinterpret_cast<Outstanding>(reinterpret_cast<void*>(
                                                  GetProcAddress(sdk, "stsim_outstanding")));
#else
    const auto outstanding =
        reinterpret_cast<Outstanding>(dlsym(RTLD_DEFAULT, "stsim_outstanding"));
#endif
    if (outstanding == nullptr) {
        return std::nullopt;
    }
    return outstanding();
}

}  // namespace

int main() {
    // A host may have seeded its generator for its own purposes; opening the reader must not
    // disturb the sequence it gets.
    std::srand(1234);
    const int expected_draw = std::rand();
    std::srand(1234);

    const int opened = OpenReader(1);
    const int draw = std::rand();

    char error[512] = "";
    const int status = GetError(error);
    const int power = GetPower();

    std::printf("result=%d\n", opened);
    std::printf("status=%d\n", status);
    std::printf("error=%s\n", error);
    std::printf("power=%d\n", power);
    std::printf("rand=%s\n", draw == expected_draw ? "same" : "changed");
    std::printf("library=%s\n", LibraryFile().c_str());
    CloseReader();

    if (const std::optional<unsigned> outstanding = SdkObjectsOutstanding()) {
        std::printf("outstanding=%u\n", *outstanding);
    }
    return 0;
}
