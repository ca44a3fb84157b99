// A host's view: only the exported header of libKorvel.so and the SDK ABI (here the
// simulator's). Signs, checks, clears and surveys one tag, and every SDK object comes back
// (SimTest checks).
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "korvel.h"
#include "sim_fixture.h"
#include "sim_tags.h"

namespace korvel::test {
namespace {

// The host's local date, worked out on the host's side.
std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    char text[16] = "";
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

class HostRoundTripTest : public SimTest {};

// With several readers discovered, every reader call of every export goes to entry 0 of the
// reader list.
TEST_F(HostRoundTripTest, EveryCallGoesToTheFirstReader) {
    stsim_set_discovery(1, 3, 1);
    ASSERT_EQ(OpenReader(1), 1) << Explain();
    const std::string id = HexOf(AcceptedId(0x5D));
    AddTag(AcceptedId(0x5D));
    char text[256] = "";
    EXPECT_EQ(SetPower(20), 1);
    EXPECT_EQ(GetOptimalPower(), 20);
    EXPECT_EQ(ReaderVersion(text), 1);
    EXPECT_EQ(SignTag(id.c_str()), 1) << Explain();
    EXPECT_EQ(CheckTag(id.c_str(), text), 1) << Explain();
    EXPECT_EQ(ReadTags(text, 1), 1);

    std::size_t reader_calls = 0;
    StsimCall call{};
    for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
        const bool takes_reader = std::strstr(call.text, "(reader#") != nullptr;
        if (takes_reader) {
            ++reader_calls;
            EXPECT_EQ(call.args[0], 1) << call.text;
        }
    }
    EXPECT_GT(reader_calls, 10u);
}

TEST_F(HostRoundTripTest, SignCheckSurveyClear) {
    OpenSimReader();
    const std::string id = HexOf(AcceptedId(0x5C));
    const int tag = AddTag(AcceptedId(0x5C));

    const std::string before = TodayText();
    ASSERT_EQ(SignTag(id.c_str()), 1) << Explain();
    const std::string after = TodayText();

    char checked[64] = "";
    ASSERT_EQ(CheckTag(id.c_str(), checked), 1) << Explain();
    const std::string result = checked;
    ASSERT_EQ(result.substr(0, 3), "/1/");
    const std::string date = result.substr(3);
    EXPECT_TRUE(date == before || date == after) << date;

    char surveyed[128] = "";
    EXPECT_EQ(ReadTags(surveyed, 1), 1);
    EXPECT_EQ(std::string(surveyed), id + ":" + date + ";");

    // The C++-linkage export, with a mark of the host's choosing.
    std::string writable = id;
    ASSERT_EQ(WriteTag(writable.data(), 7), 1) << Explain();
    char marked[64] = "";
    ASSERT_EQ(CheckTag(id.c_str(), marked), 1) << Explain();
    EXPECT_EQ(std::string(marked).substr(0, 3), "/7/");

    ASSERT_EQ(ClearSign(id.c_str()), 1) << Explain();
    for (std::uint32_t block = 0; block < 2; ++block) {
        std::uint8_t bytes[2] = {0xFF, 0xFF};
        stsim_get_block(tag, block, bytes);
        EXPECT_EQ(bytes[0] | bytes[1], 0) << "block " << block;
    }
    char cleared[64] = "";
    EXPECT_EQ(CheckTag(id.c_str(), cleared), 0);
    EXPECT_EQ(std::string(cleared), "");
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(report.text, BAD_RECORD_TEXT);

    char listed[128] = "";
    EXPECT_EQ(ReadTags(listed, 1), 1);
    EXPECT_EQ(std::string(listed), id + ":;");
}

TEST_F(HostRoundTripTest, MissingTagIsReportedWithItsId) {
    OpenSimReader();
    const std::string id = HexOf(AcceptedId(0x5D));
    EXPECT_EQ(SignTag(id.c_str()), 0);
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_TAG_NOT_FOUND);
    EXPECT_EQ(report.text, TAG_NOT_FOUND_TEXT + id);
}

}  // namespace
}  // namespace korvel::test
