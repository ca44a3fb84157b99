// The library's "** " log lines are hidden unless asked for, and then come in true order with
// the tool's own lines; --trace lists the SDK calls after each result.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_test.h"

namespace korvel::test {
namespace {

using Json = nlohmann::json;

bool IsLogLine(const std::string& line) { return line.starts_with("** "); }

// Standard output is compared whole, so a single log line on either stream would fail the test.
TEST(ToolLog, HiddenByDefault) {
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(WithField(field, {"sign", UNSIGNED_ID}));
    EXPECT_EQ(run.out, "signed " + UNSIGNED_ID + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(ToolLog, ShownInOrderWithTheToolsLines) {
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(WithField(field, {"--log", "sign", UNSIGNED_ID}));
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    // Three lines are the least that can hold the opening log line, the success log line and the
    // result. The assertion also guards front() and back(), which need a vector that isn't empty.
    ASSERT_GE(lines.size(), 3u) << run.out;
    // OpenReader logs first; everything SignTag logs comes before the tool's result line.
    EXPECT_EQ(lines.front(), "** Initializing reader with repeats = 3");
    EXPECT_EQ(lines.back(), "signed " + UNSIGNED_ID);
    // The range stops one short of the end because the last line is the tool's own.
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end() - 1, IsLogLine)) << run.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "** Successfully signed."), lines.end());
}

TEST(ToolLog, WithJsonGoesToStandardErrorSoStandardOutputStaysJson) {
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(WithField(field, {"--log", "--json", "sign", UNSIGNED_ID}));
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), 1u) << run.out;
    EXPECT_EQ(Json::parse(out[0]).at("command").get<std::string>(), "sign");
    const std::vector<std::string> err = Lines(run.err);
    // all_of is true for an empty range, so without this check a run that logged nothing would
    // pass.
    ASSERT_FALSE(err.empty());
    EXPECT_TRUE(std::all_of(err.begin(), err.end(), IsLogLine)) << run.err;
}

TEST(ToolTrace, ListsTheSdkCallsAfterTheResult) {
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(WithField(field, {"--trace", "check", SIGNED_ID}));
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    // Requires at least one line after the result, since the all_of below would accept none.
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines.front(), SIGNED_ID + ": signed on " + SIGNED_DATE + ", mark 1");
    const auto is_call = [](const std::string& line) { return line.starts_with("sdk: "); };
    EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end(), is_call)) << run.out;
    // Matches by prefix, so whatever the trace prints after the function's name doesn't matter.
    const auto mentions = [&](const std::string& function) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("sdk: " + function);
        });
    };
    EXPECT_TRUE(mentions("SkyeTek_DiscoverReaders")) << run.out;
    EXPECT_TRUE(mentions("SkyeTek_GetTags")) << run.out;
    // Freeing the devices must be the last call traced, so the trace has to reach past the
    // command's own work to the release of the reader.
    EXPECT_TRUE(lines.back().starts_with("sdk: SkyeTek_FreeDevices")) << run.out;
}

}  // namespace
}  // namespace korvel::test
