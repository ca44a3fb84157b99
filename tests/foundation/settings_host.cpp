// A minimal host: opens the reader once and prints, after the library's own "** " lines, what
// it got back as key=value lines. host_settings_test.cpp copies it into directories of its
// choosing and runs it there.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "korvel.h"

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

    Dl_info library{};
    const bool located = dladdr(reinterpret_cast<void*>(&OpenReader), &library) != 0;

    std::printf("result=%d\n", opened);
    std::printf("status=%d\n", status);
    std::printf("error=%s\n", error);
    std::printf("power=%d\n", power);
    std::printf("rand=%s\n", draw == expected_draw ? "same" : "changed");
    std::printf("library=%s\n",
                located && library.dli_fname != nullptr ? library.dli_fname : "unknown");
    CloseReader();

    // The simulator's accounting, when a simulator stands behind the library.
    using Outstanding = unsigned (*)();
    const auto outstanding =
        reinterpret_cast<Outstanding>(dlsym(RTLD_DEFAULT, "stsim_outstanding"));
    if (outstanding != nullptr) {
        std::printf("outstanding=%u\n", outstanding());
    }
    return 0;
}
