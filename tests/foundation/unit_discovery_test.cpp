// OpenReader's discovery loop, with the pauses recorded through the platform seam instead of
// slept: how many attempts, which SDK calls in which order, where the pauses fall, and what
// ReaderState holds afterwards.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "before_any_test.h"
#include "config/power_settings.h"
#include "fake_platform.h"
#include "foundation_support.h"
#include "korvel.h"
#include "named_cases.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "reader/readiness.h"
#include "sim_fixture.h"
#include "status/last_error.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

using Lines = std::vector<std::string>;

// The library's globals before any test ran.
struct LoadState {
    // These initial values differ from the defaults expected below (0 against status 1, "unset"
    // against an empty text, 0 against powers 15 and 20), so a record that was never filled does
    // not pass.
    std::int32_t status = 0;
    std::string text = "unset";
    std::int32_t power1 = 0;
    std::int32_t power2 = 0;
    ReaderStateRecord reader{};
};

LoadState ReadLoadState() {
    // The text is copied into a string of its own, so that a later change of the last error cannot
    // alter the record.
    return {LastStatus(), std::string(LastErrorText()), Power1, Power2, ReaderState};
}

// Set up at namespace scope, before main starts the tests. The tests below assign Power1 and
// Power2 and open readers, so reading the globals inside a test would depend on the test order.
const BeforeAnyTest<LoadState>& LOADED = RecordBeforeAnyTest(&ReadLoadState);

TEST(LibraryLoad, GlobalsStartAtTheirDefaults) {
    const LoadState& state = LOADED.Recorded();
    EXPECT_EQ(state.status, 1);
    EXPECT_EQ(state.text, "");
    EXPECT_EQ(state.power1, 15);
    EXPECT_EQ(state.power2, 20);
    EXPECT_EQ(state.reader.device_list, nullptr);
    EXPECT_EQ(state.reader.reader_list, nullptr);
    EXPECT_EQ(state.reader.device_count, 0u);
    EXPECT_EQ(state.reader.reader_count, 0u);
}

// For each pause: how many SDK calls had been made when it was asked for.
std::vector<std::size_t>& CallsBeforePause() {
    // The sleeper is a plain function without access to the fixture, so its record lives in a
    // static. It outlasts each test, and SetUp has to empty it.
    static std::vector<std::size_t> calls;
    return calls;
}

// Returns at once instead of sleeping. Both lists grow together, so entry i of one belongs to
// entry i of the other.
void RecordPause(std::uint32_t milliseconds) {
    FakePlatform::Pauses().push_back(milliseconds);
    CallsBeforePause().push_back(stsim_call_count());
}

class DiscoveryFixture : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        CallsBeforePause().clear();
        // SetSleeper hands back the sleeper it replaces, which TearDown needs. platform_ is a
        // member and so already constructed when this runs.
        fake_sleeper_ = platform::SetSleeper(&RecordPause);
        // A failed open must leave the settings as they were; these values show whether it did.
        Power1 = 11;
        Power2 = 22;
    }
    void TearDown() override {
        // The earlier sleeper goes back in before the base class cleans up and before platform_ is
        // destroyed, so RecordPause is not left installed for other tests.
        platform::SetSleeper(fake_sleeper_);
        SimTest::TearDown();
    }

    FakePlatform platform_;
    platform::Sleeper fake_sleeper_ = nullptr;
};

struct DiscoveryCase {
    const char* name;
    int attempts;
    // The simulated world: devices found per call, readers found, from which reader call on.
    std::uint32_t devices;
    std::uint32_t readers;
    // Counted from 1: with 2, the first call for readers finds none and the second does. 0 means
    // that no call finds one, whatever readers says.
    std::uint32_t reader_from_call;
    int result;
    Lines calls;                      // DiscoveryCalls() of the open
    // The size of this list is also the expected number of pauses.
    std::vector<std::size_t> pauses;  // SDK calls made before each 100 ms pause
};

class DiscoveryTest : public DiscoveryFixture,
                      public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(DiscoveryTest, AttemptsCallsAndPauses) {
    const DiscoveryCase& c = GetParam();
    stsim_set_discovery(c.devices, c.readers, c.reader_from_call);
    // Neither of the two results OpenReader is expected to give, so a call that never happened is
    // noticed.
    int result = -1;

    const Lines log = LogOf([&] { result = OpenReader(c.attempts); });

    EXPECT_EQ(result, c.result) << Explain();
    EXPECT_EQ(DiscoveryCalls(), c.calls) << CallLogText();
    EXPECT_EQ(CallsBeforePause(), c.pauses) << CallLogText();
    EXPECT_EQ(FakePlatform::Pauses(), std::vector<std::uint32_t>(c.pauses.size(), 100u));

    // front() on an empty log would be undefined, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(log.empty());
    // The count is logged as passed in, also when it is 0 or negative and no attempt follows.
    EXPECT_EQ(log.front(), "** Initializing reader with repeats = " + std::to_string(c.attempts));
    if (c.result == 0) {
        // Compares the whole log: a failed open writes just these two lines, with no line about
        // power in between or after.
        EXPECT_EQ(log, (Lines{log.front(), "** Reader not initialized."}));
        EXPECT_EQ(LastStatus(), KORVEL_STATUS_NO_READER);
        EXPECT_EQ(LastErrorText(), NO_READER_TEXT);
        EXPECT_EQ(ReaderState.device_count, 0u);
        EXPECT_EQ(ReaderState.reader_count, 0u);
        EXPECT_FALSE(EnsureReaderReady()) << "a failed open left a reader that counts as open";
        EXPECT_EQ(Power1, 11) << "a failed open touched the settings";
        EXPECT_EQ(Power2, 22) << "a failed open touched the settings";
        EXPECT_EQ(stsim_outstanding(), 0u) << "a failed open keeps SDK lists";
    } else {
        EXPECT_EQ(std::count(log.begin(), log.end(), "** Reader not initialized."), 0);
        EXPECT_EQ(ReaderState.device_count, c.devices);
        EXPECT_EQ(ReaderState.reader_count, c.readers);
        EXPECT_NE(ReaderState.device_list, nullptr);
        EXPECT_NE(ReaderState.reader_list, nullptr);
    }
}

// An attempt that finds devices but no reader makes three SDK calls (discover devices, discover
// readers, free devices) and then pauses, also after the last attempt: two such attempts give
// pauses at 3 and 6. Without devices, readers are not looked for and nothing is freed, so the
// pauses fall at 1, 2 and 3. A successful attempt has no pause after it and keeps its lists.
INSTANTIATE_TEST_SUITE_P(
    OpenReader, DiscoveryTest,
    ::testing::Values(
        DiscoveryCase{"ZeroAttempts", 0, 1, 1, 1, 0, {}, {}},
        DiscoveryCase{"MinusOneAttempts", -1, 1, 1, 1, 0, {}, {}},
        DiscoveryCase{"MostNegativeAttempts", INT_MIN, 1, 1, 1, 0, {}, {}},
        DiscoveryCase{"NoDeviceInThreeAttempts",
                      3,
                      0,
                      0,
                      0,
                      0,
                      {"DiscoverDevices", "DiscoverDevices", "DiscoverDevices"},
                      {1, 2, 3}},
        DiscoveryCase{"DevicesButNeverAReader",
                      2,
                      2,
                      1,
                      0,
                      0,
                      {"DiscoverDevices", "DiscoverReaders(2)", "FreeDevices(2)", "DiscoverDevices",
                       "DiscoverReaders(2)", "FreeDevices(2)"},
                      {3, 6}},
        DiscoveryCase{"ReaderAtOnce", 3, 1, 1, 1, 1, {"DiscoverDevices", "DiscoverReaders(1)"}, {}},
        DiscoveryCase{"ReaderOnSecondAttempt",
                      3,
                      1,
                      1,
                      2,
                      1,
                      {"DiscoverDevices", "DiscoverReaders(1)", "FreeDevices(1)", "DiscoverDevices",
                       "DiscoverReaders(1)"},
                      {3}},
        DiscoveryCase{"ReaderOnlyAfterTheLastAttempt",
                      2,
                      1,
                      1,
                      3,
                      0,
                      {"DiscoverDevices", "DiscoverReaders(1)", "FreeDevices(1)", "DiscoverDevices",
                       "DiscoverReaders(1)", "FreeDevices(1)"},
                      {3, 6}},
        DiscoveryCase{"SeveralDevicesAndReaders",
                      1,
                      2,
                      3,
                      1,
                      1,
                      {"DiscoverDevices", "DiscoverReaders(2)"},
                      {}}),
    CaseName());

class FailedOpenTest : public DiscoveryFixture {};

// What an attempt without a reader gave back must not be given back again by the next close or
// open.
TEST_F(FailedOpenTest, LaterCloseAndOpenReleaseNothingTwice) {
    // Two devices but never a reader, so the attempt has a device list to give back before the
    // open fails.
    stsim_set_discovery(2, 1, 0);
    ASSERT_EQ(OpenReader(1), 0);
    // Drops the calls of the failed open, so that the list compared below holds only those of
    // CloseReader.
    stsim_clear_calls();

    EXPECT_EQ(CloseReader(), 1);
    // The close still makes both release calls, but with counts of 0: the failed open left no
    // entries to free a second time.
    EXPECT_EQ(DiscoveryCalls(), (Lines{"FreeReaders(0)", "FreeDevices(0)"}));
    EXPECT_EQ(stsim_release_errors(), 0u);

    // Another failed open directly before a successful one checks that the next open does not
    // release the failed one's devices again either.
    ASSERT_EQ(OpenReader(1), 0);
    stsim_set_discovery(1, 1, 1);
    EXPECT_EQ(OpenReader(1), 1) << Explain();
    EXPECT_EQ(stsim_release_errors(), 0u);
}

}  // namespace
}  // namespace korvel::test
