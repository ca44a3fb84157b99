// A storm of cancels at random moments of the library's calls, with the simulator and with the
// recording stapi (whose trace writes are cancellation points inside SDK calls and releases)
// in front of it: every cancelled thread ends cancelled, nothing aborts, and the library serves
// the next call. The library is loaded as a host loads it, in a child process per case, so that
// an abort fails the case and the recorder is loaded fresh.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>

#include "korvel.h"
#include "korvel_build_config.h"
#include "named_cases.h"
#include "temp_dir.h"

namespace korvel::test {
namespace {

constexpr int CANCELS = 1000;

struct Exports {
    decltype(&OpenReader) open_reader;
    decltype(&GetPower) get_power;
    decltype(&CheckTag) check_tag;
    decltype(&SignTag) sign_tag;
    decltype(&ClearSign) clear_sign;
    decltype(&ReaderVersion) reader_version;
};
Exports exports{};
std::atomic<bool> started{false};

template <class Function>
Function Bound(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::_Exit(30);
    }
    return reinterpret_cast<Function>(symbol);
}

// Calls without end, with a scan and its releases in most of them.
void* CallForever(void*) {
    const char* id = KORVEL_ACCEPTED_PREFIX "000000000001";
    started = true;
    for (unsigned round = 0;; ++round) {
        char text[256] = "";
        switch (round % 5) {
            case 0:
                exports.check_tag(id, text);
                break;
            case 1:
                exports.sign_tag(id);
                break;
            case 2:
                exports.clear_sign(id);
                break;
            case 3:
                exports.reader_version(text);
                break;
            default:
                exports.get_power();
                break;
        }
    }
    return nullptr;
}

// The child's work: the library loaded, CANCELS threads cancelled inside its calls, and a
// last call. Exits 0 when all went well, another code saying what did not.
[[noreturn]] void Storm(bool recorded, const std::string& trace) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    setenv("STAPI_RECORD_SDK", STAPI_SIM_LIBRARY, 1);
    setenv("STAPI_RECORD_TRACE", trace.c_str(), 1);
    if (recorded && dlopen(KORVEL_RECORDER_LIBRARY, RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        std::_Exit(31);
    }
    void* library = dlopen(KORVEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::_Exit(32);
    }
    exports = {Bound<decltype(&OpenReader)>(library, "OpenReader"),
               Bound<decltype(&GetPower)>(library, "GetPower"),
               Bound<decltype(&CheckTag)>(library, "CheckTag"),
               Bound<decltype(&SignTag)>(library, "SignTag"),
               Bound<decltype(&ClearSign)>(library, "ClearSign"),
               Bound<decltype(&ReaderVersion)>(library, "ReaderVersion")};
    if (exports.open_reader(1) != 1) {
        std::_Exit(33);
    }
    std::mt19937 random(12345);
    for (int i = 0; i < CANCELS; ++i) {
        started = false;
        pthread_t thread{};
        pthread_create(&thread, nullptr, &CallForever, nullptr);
        while (!started) {
            sched_yield();
        }
        // A random moment of the calls: some thousands of the host's own steps.
        std::atomic<std::uint32_t> spin{static_cast<std::uint32_t>(random() % 20000)};
        while (spin.fetch_sub(1, std::memory_order_relaxed) > 0) {
        }
        pthread_cancel(thread);
        void* result = nullptr;
        pthread_join(thread, &result);
        if (result != PTHREAD_CANCELED) {
            std::_Exit(34);
        }
    }
    std::_Exit(exports.get_power() == 15 ? 0 : 35);
}

struct StormCase {
    const char* name;
    bool recorded;
};
using ::korvel::test::PrintTo;

class CancelStormTest : public ::testing::TestWithParam<StormCase> {};

TEST_P(CancelStormTest, EveryCancelledThreadEndsAndTheLibraryGoesOn) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers misread threads cancelled out of libc calls";
#endif
    const TempDir dir;
    const std::string trace = (dir.Path() / "storm.trace").string();
    EXPECT_EXIT(Storm(GetParam().recorded, trace), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelStormTest,
                         ::testing::Values(StormCase{"Simulator", false},
                                           StormCase{"RecordingStapi", true}),
                         CaseName());

}  // namespace
}  // namespace korvel::test
