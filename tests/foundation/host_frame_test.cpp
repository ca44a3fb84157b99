// The call frame as a host sees it through libKorvel.so: the state right after loading, what
// GetError hands over, and which calls reset the last failure.
#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "before_any_test.h"
#include "foundation_support.h"
#include "korvel.h"
#include "sim_fixture.h"

namespace korvel::test {
namespace {

// What the library reported before any test could touch it.
struct LoadState {
    int status = 0;
    std::string text;
    bool byte_after_terminator_kept = false;
    std::size_t sdk_calls = 0;
};

// The SDK calls are counted before GetError runs, so the number covers loading alone.
LoadState ReadLoadState() {
    LoadState state;
    state.sdk_calls = stsim_call_count();
    // The text starts out empty, so GetError appends at index 0. With no error text it writes just
    // the terminator there and the X at index 1 survives. The final '\0' keeps the copy into
    // state.text inside the array should the first one be lost.
    char buffer[8] = {'\0', 'X', 'X', 'X', 'X', 'X', 'X', '\0'};
    state.status = GetError(buffer);
    state.text = buffer;
    state.byte_after_terminator_kept = buffer[1] == 'X';
    return state;
}

// Recorded outside the test body, because any test that ran earlier in the same process would
// already have changed the status and the call count.
const BeforeAnyTest<LoadState>& LOADED = RecordBeforeAnyTest(&ReadLoadState);

TEST(LibraryLoad, StartsWithSuccessAnEmptyTextAndNoSdkCall) {
    const LoadState& state = LOADED.Recorded();
    EXPECT_EQ(state.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(state.text, "");
    EXPECT_TRUE(state.byte_after_terminator_kept);
    EXPECT_EQ(state.sdk_calls, 0u) << "loading the library must not talk to the SDK";
}

#if !defined(_WIN32)  // Windows: tests/windows/loading_test.cpp
class LibraryUnloadTest : public SimTest {};

// A second copy of the library, loaded and unloaded beside the linked one, shares the simulator.
TEST_F(LibraryUnloadTest, LoadingIsSilentAndUnloadingLeavesTheReaderOpen) {
    TempDir dir;
    // A file of its own makes the loader map a second library with its own globals; opening the
    // linked file again would only return the instance already in the process.
    const std::filesystem::path copy = dir.Path() / KORVEL_LIBRARY_SONAME;
    std::filesystem::copy_file(KORVEL_LIBRARY_FILE, copy);
    stsim_set_discovery(1, 1, 1);

    void* library = nullptr;
    // RTLD_NOW resolves every function here, so a missing symbol fails the load and not a later
    // call. RTLD_LOCAL keeps the copy's exports from serving symbol look-ups of other libraries.
    const auto load_log = LogOf([&] { library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL); });
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(load_log.empty()) << load_log.front();
    EXPECT_EQ(stsim_call_count(), 0u) << CallLogText();

    // The look-up goes through the copy's handle; a plain call of OpenReader would reach the
    // linked library instead.
    const auto open = reinterpret_cast<int (*)(int)>(dlsym(library, "OpenReader"));
    ASSERT_NE(open, nullptr);
    int opened = 0;
    LogOf([&] { opened = open(1); });
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(stsim_outstanding(), 2u) << "the device list and the reader list";
    // Empties the log, so that the count of 0 after dlclose speaks for the unloading alone.
    stsim_clear_calls();

    EXPECT_EQ(dlclose(library), 0);

    // RTLD_NOLOAD yields a handle only while the library is still mapped. Null therefore proves
    // that the unloading really took place; without that, the two checks below would prove
    // nothing.
    EXPECT_EQ(dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the copy stayed loaded";
    EXPECT_EQ(stsim_call_count(), 0u) << CallLogText();
    EXPECT_EQ(stsim_outstanding(), 2u);
    // Nobody is left to give those lists back.
    stsim_reset();
}
#endif

class GetErrorTest : public SimTest {};

TEST_F(GetErrorTest, AppendsTheTextBehindTheBufferContentEveryTime) {
    ASSERT_EQ(GetPower(), -1);  // no reader: leaves status 2 and its text

    char buffer[128];
    std::memset(buffer, 'X', sizeof buffer);
    // Four bytes take the terminator along, so the text is "abc" and everything from index 4 on is
    // still X.
    std::memcpy(buffer, "abc", 4);

    EXPECT_EQ(GetError(buffer), KORVEL_STATUS_NO_READER);
    EXPECT_EQ(std::string(buffer), "abc" + NO_READER_TEXT);
    EXPECT_EQ(NO_READER_TEXT.size(), 21u);
    // Three old characters and 21 new ones put the terminator at index 24, so index 25 is the
    // first byte that must be untouched.
    EXPECT_EQ(buffer[3 + 21 + 1], 'X') << "wrote beyond its terminator";

    EXPECT_EQ(GetError(buffer), KORVEL_STATUS_NO_READER);
    EXPECT_EQ(std::string(buffer), "abc" + NO_READER_TEXT + NO_READER_TEXT);
    // The second append starts on the old terminator at index 24 and ends with a new one at 3 + 42
    // = 45.
    EXPECT_EQ(buffer[3 + 42 + 1], 'X') << "wrote beyond its terminator";
}

TEST_F(GetErrorTest, AfterSuccessAppendsOnlyTheTerminator) {
    OpenSimReader();
    ASSERT_NE(GetPower(), -1) << Explain();

    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    std::memcpy(buffer, "abc", 4);

    EXPECT_EQ(GetError(buffer), KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(std::string(buffer), "abc");
    // The terminator is written again at index 3, and the byte behind it stays.
    EXPECT_EQ(buffer[4], 'X');
}

TEST_F(GetErrorTest, WithoutBufferReturnsTheStatusAndChangesNothing) {
    ASSERT_EQ(GetPower(), -1);

    EXPECT_EQ(GetError(nullptr), KORVEL_STATUS_NO_READER);

    const ErrorReport after = LastError();
    EXPECT_EQ(after.status, KORVEL_STATUS_NO_READER);
    EXPECT_EQ(after.text, NO_READER_TEXT);
}

class CallFrameTest : public SimTest {};

// Each guarded call first wipes what the previous call left; CloseReader and GetError leave it.
TEST_F(CallFrameTest, GuardedCallsReplaceTheLastFailureOthersKeepIt) {
    OpenSimReader();
    // 40 dB is above the accepted range, which leaves a status and text that differ from those of
    // a missing reader. The steps below can thus tell a kept failure from a replaced one.
    ASSERT_EQ(SetPower(40), 0);
    ASSERT_EQ(LastError().status, KORVEL_STATUS_BAD_POWER);

    EXPECT_EQ(CloseReader(), 1);
    ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_BAD_POWER) << "CloseReader changed the status";
    EXPECT_EQ(report.text, BAD_POWER_TEXT) << "CloseReader changed the text";
    report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_BAD_POWER) << "GetError changed the status";
    EXPECT_EQ(report.text, BAD_POWER_TEXT) << "GetError changed the text";

    EXPECT_EQ(GetPower(), -1);
    report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_NO_READER);
    EXPECT_EQ(report.text, NO_READER_TEXT) << "the earlier text was not replaced";

    OpenSimReader();
    EXPECT_EQ(SetPower(40), 0);
    report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_BAD_POWER);
    EXPECT_EQ(report.text, BAD_POWER_TEXT) << "the earlier text was not replaced";

    // A guarded call that succeeds also wipes the old failure, back to status 0 and an empty text.
    EXPECT_NE(GetPower(), -1);
    report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(report.text, "");
}

struct GuardedExport {
    const char* name;
    int (*call)();
    // What the export returns on failure: 0 where the result means done or not done, -1 where it
    // is a power in dB.
    int failure_result;
};

int CallReaderVersion() {
    static char buffer[64];
    return ReaderVersion(buffer);
}
// 15 dB is within the range, so the missing reader is the only reason left for the call to fail.
int CallSetPower() { return SetPower(15); }

const GuardedExport GUARDED_EXPORTS[] = {
    {"ReaderVersion", &CallReaderVersion, 0},
    {"SetPower", &CallSetPower, 0},
    {"GetPower", &GetPower, -1},
    {"GetOptimalPower", &GetOptimalPower, -1},
};

TEST_F(CallFrameTest, GuardedExportsWithoutReaderFailAtOnce) {
    for (const GuardedExport& guarded : GUARDED_EXPORTS) {
        SCOPED_TRACE(guarded.name);
        // LogOf and the checks run once per export, so each round needs an empty call log for its
        // count of 0.
        stsim_clear_calls();
        int result = 0;
        const auto log = LogOf([&] { result = guarded.call(); });

        EXPECT_EQ(result, guarded.failure_result);
        const ErrorReport report = LastError();
        EXPECT_EQ(report.status, KORVEL_STATUS_NO_READER);
        EXPECT_EQ(report.text, NO_READER_TEXT);
        EXPECT_EQ(stsim_call_count(), 0u) << CallLogText();
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

}  // namespace
}  // namespace korvel::test
