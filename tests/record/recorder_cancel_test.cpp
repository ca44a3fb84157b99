// A host thread cancelled inside a recorded SDK call. The recorder writes each call's line
// while the call is still on the thread's stack, and that write is a cancellation point: the
// cancellation's unwinding must pass through the recorder to the thread's end, not be taken
// for an error ("FATAL: exception not rethrown", and the host aborts). A program of its own,
// since the recorder is loaded once per process and this test leaves its trace one call short.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "stapi_sim.h"
#include "temp_dir.h"

namespace {

using FreeData = decltype(&SkyeTek_FreeData);

// A last line without its line end counts too.
std::size_t LinesOf(const std::string& path) {
    const std::string text = korvel::test::ReadFile(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
           (!text.empty() && text.back() != '\n' ? 1 : 0);
}

TEST(RecorderCancel, ACancelledCallEndsItsThreadAndTheRecorderGoesOn) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer misses a cancelled thread's unlocks";
#endif
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer misreads a thread cancelled out of a libc call";
#endif
    const korvel::test::TempDir dir;
    const std::string trace = (dir.Path() / "cancel.trace").string();
    setenv("STAPI_RECORD_SDK", STAPI_SIM_LIBRARY, 1);
    setenv("STAPI_RECORD_TRACE", trace.c_str(), 1);
    void* library = dlopen(KORVEL_RECORDER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    static FreeData free_data = nullptr;
    free_data = reinterpret_cast<FreeData>(dlsym(library, "SkyeTek_FreeData"));
    ASSERT_NE(free_data, nullptr);
    free_data(nullptr);  // the first call starts the trace
    const std::size_t started = LinesOf(trace);

    // The thread is cancelled before the call and acts on it at the call's first cancellation
    // point, the write of its trace line.
    pthread_t thread{};
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void*) -> void* {
                      pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
                      pthread_cancel(pthread_self());
                      pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
                      free_data(nullptr);
                      return nullptr;
                  },
                  nullptr),
              0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);

    // The recorder's lock was given back on the way out: the next call is recorded.
    free_data(nullptr);
    EXPECT_GT(LinesOf(trace), started);
    dlclose(library);
}

}  // namespace
