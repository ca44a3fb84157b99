// The reader link through libKorvel.so: closing and reopening give the SDK's lists back, and
// ReaderVersion renders parameter 1. The discovery loop with its pauses is tested in
// unit_discovery_test.cpp, where the pauses can be counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "foundation_support.h"
#include "hex_of.h"
#include "korvel.h"
#include "named_cases.h"
#include "sim_fixture.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

using Calls = std::vector<std::string>;

// Follows the reader link through opening, closing and reopening, and checks the version text. The
// link tests open a simulated reader, clear the call log and then compare the releases and
// discoveries the next export causes, while the simulator's count of outstanding objects shows
// leaks. GetPower returning -1 serves as the outside proof that no reader is open. The version
// tests set the parameter's bytes, or make its read fail, and look at what lands in the host's
// buffer.
class ReaderLinkTest : public SimTest {};

TEST_F(ReaderLinkTest, CloseGivesBothListsBackReadersFirst) {
    // Two devices and three readers: the unequal numbers make swapped counts show up in the
    // release calls.
    stsim_set_discovery(2, 3, 1);
    ASSERT_EQ(OpenReader(1), 1) << Explain();
    stsim_clear_calls();

    EXPECT_EQ(CloseReader(), 1);

    EXPECT_EQ(DiscoveryCalls(), (Calls{"FreeReaders(3)", "FreeDevices(2)"}));
    EXPECT_EQ(stsim_call_count(), 2u) << CallLogText();
    EXPECT_EQ(stsim_outstanding(), 0u);
    EXPECT_EQ(GetPower(), -1) << "the reader still counts as open";
}

TEST_F(ReaderLinkTest, CloseWithNothingOpenPassesEmptyListsEachTime) {
    OpenSimReader();
    ASSERT_EQ(CloseReader(), 1);

    // The second round shows that closing with nothing open leaves the link in a state that can be
    // closed again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        stsim_clear_calls();
        EXPECT_EQ(CloseReader(), 1);
        EXPECT_EQ(DiscoveryCalls(), (Calls{"FreeReaders(0)", "FreeDevices(0)"}));
        for (const char* release : {"SkyeTek_FreeReaders", "SkyeTek_FreeDevices"}) {
            const auto calls = CallsTo(release);
            ASSERT_EQ(calls.size(), 1u);
            // The first argument is the list itself; it must be null, because the real lists went
            // back with the first close.
            EXPECT_EQ(calls[0].args[0], 0) << release << " got a list back again";
        }
    }
    // TearDown reports any release of something already given back.
}

struct ReopenCase {
    const char* name;
    int attempts;
    // Also tells whether a reader is open afterwards: 0 means the old one is gone and no new one
    // took its place.
    int result;
    Calls calls;
};

class ReopenTest : public SimTest, public ::testing::WithParamInterface<ReopenCase> {};

// The lists of the reader that was open are given back before discovery starts, and also when
// no discovery follows.
TEST_P(ReopenTest, ReleasesTheOpenReaderFirst) {
    const ReopenCase& c = GetParam();
    stsim_set_discovery(2, 3, 1);
    ASSERT_EQ(OpenReader(1), 1) << Explain();
    stsim_clear_calls();

    EXPECT_EQ(OpenReader(c.attempts), c.result) << Explain();

    EXPECT_EQ(DiscoveryCalls(), c.calls) << CallLogText();
    EXPECT_EQ(stsim_release_errors(), 0u);
    // Failing to reopen does not bring the old reader back: even with zero attempts its lists are
    // released and the power can no longer be read.
    if (c.result == 0) {
        EXPECT_EQ(stsim_outstanding(), 0u);
        EXPECT_EQ(GetPower(), -1) << "the old reader still counts as open";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReaderLink, ReopenTest,
    ::testing::Values(
        ReopenCase{"DiscoversAgain",
                   1,
                   1,
                   {"FreeReaders(3)", "FreeDevices(2)", "DiscoverDevices", "DiscoverReaders(2)"}},
        ReopenCase{"WithZeroAttemptsStillCloses", 0, 0, {"FreeReaders(3)", "FreeDevices(2)"}}),
    CaseName());

struct VersionCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string text;
};

// Neighbouring bytes differ, so lost or reordered ones show in the text. The cast wraps at 256:
// index 23 gives 253, and index 24 gives 264 - 256 = 8.
std::vector<std::uint8_t> CountingBytes(std::uint8_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 11));
    }
    return bytes;
}

class ReaderVersionTest : public SimTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ReaderVersionTest, CopiesTheHexTextOverTheBuffer) {
    const VersionCase& c = GetParam();
    OpenSimReader();
    stsim_set_parameter(STAPI_PARAMETER_VERSION, c.bytes.data(),
                        static_cast<std::uint32_t>(c.bytes.size()));

    char buffer[128];
    std::memset(buffer, 'z', sizeof buffer);
    // Keeps the std::string built below inside the array, should ReaderVersion write no
    // terminator.
    buffer[sizeof buffer - 1] = '\0';

    EXPECT_EQ(ReaderVersion(buffer), 1) << Explain();

    EXPECT_EQ(std::string(buffer), c.text);
    // The text replaces the old content from index 0, unlike GetError, which appends. "012AFF"
    // ends with a terminator at index 6, so index 7 must still be z.
    EXPECT_EQ(buffer[c.text.size() + 1], 'z') << "wrote beyond its terminator";
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(report.text, "");
    const auto reads = CallsTo("SkyeTek_GetSystemParameter");
    ASSERT_EQ(reads.size(), 1u) << CallLogText();
    EXPECT_EQ(reads[0].args[1], STAPI_PARAMETER_VERSION);
}

INSTANTIATE_TEST_SUITE_P(
    ReaderLink, ReaderVersionTest,
    ::testing::Values(VersionCase{"ThreeBytes", {0x01, 0x2A, 0xFF}, "012AFF"},
                      VersionCase{"LeadingZeroDigitsKept", {0x00, 0x0F, 0xF0}, "000FF0"},
                      VersionCase{"NoBytes", {}, ""},
                      // More bytes than a parameter array holds before it grows.
                      VersionCase{"TwentyFiveBytes", CountingBytes(25), HexOf(CountingBytes(25))}),
    CaseName());

TEST_F(ReaderLinkTest, VersionOfAnUnreadableParameterIsTheEmptyText) {
    const auto fail_with_status = [] { stsim_fail_parameter_read(STAPI_PARAMETER_VERSION, 5); };
    const auto fail_without_data = [] {
        stsim_parameter_read_without_data(STAPI_PARAMETER_VERSION, 1);
    };
    // The unary plus turns each lambda into a plain function pointer. Every lambda has a type of
    // its own, and a braced list needs elements of one type.
    for (void (*fault)() : {+fail_with_status, +fail_without_data}) {
        // Closing comes before the reset, so the lists of the previous round go back while the
        // simulator still knows them. In the first round there is nothing open to close.
        CloseReader();
        stsim_reset();
        OpenSimReader();
        fault();
        char buffer[16] = "previous";

        EXPECT_EQ(ReaderVersion(buffer), 1) << Explain();

        // The old word must be gone: an unreadable version clears the buffer, and the call still
        // returns 1.
        EXPECT_EQ(buffer[0], '\0');
        const ErrorReport report = LastError();
        EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS) << "the SDK status leaked out";
        EXPECT_EQ(report.text, "");
    }
}

TEST_F(ReaderLinkTest, VersionWithoutBufferFailsWithoutSdkCall) {
    OpenSimReader();

    // A null buffer is turned down before the parameter is read. The 0 returned is the only sign
    // of it, since the last status stays success with an empty text.
    EXPECT_EQ(ReaderVersion(nullptr), 0);

    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(report.text, "");
    EXPECT_EQ(stsim_call_count(), 0u) << CallLogText();
}

}  // namespace
}  // namespace korvel::test
