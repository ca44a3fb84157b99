// korvel demo: the scripted tour on the built-in field.
#include <gtest/gtest.h>

#include <algorithm>

#include "tool_test.h"

namespace korvel::test {
namespace {

TEST(ToolDemo, TourSignsChecksAndClearsATagOfTheBuiltInField) {
    // The tour ignores a field file named in the environment: it is about the built-in field.
    const FieldFile broken("this is no field file\n");
    const ToolRun run = RunKorvel({{"demo"}, "", {{"STAPI_SIM_FIELD", broken.path()}}});
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.err, "");

    const std::vector<std::string> lines = Lines(run.out);
    const auto step = [&](const std::string& start) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.starts_with(start); });
    };
    // The tag the tour signs is named in step 5; its check follows, and after clearing the
    // library refuses it with its own (converted) text.
    const auto sign = step("5. Sign ");
    ASSERT_NE(sign, lines.end()) << run.out;
    const std::string id = sign->substr(8, sign->find(':') - 8);
    EXPECT_EQ(*(sign + 1), "   signed " + id);
    const auto check = step("6. Check it");
    ASSERT_NE(check, lines.end());
    EXPECT_TRUE((check + 1)->starts_with("   " + id + ": signed on ")) << *(check + 1);
    EXPECT_TRUE((check + 1)->ends_with(", mark 1")) << *(check + 1);
    const auto refused = step("8. Check it again");
    ASSERT_NE(refused, lines.end());
    EXPECT_EQ(*(refused + 1), "   error 1: " + kBadRecordUtf8);

    // No library log lines unless asked for.
    EXPECT_EQ(run.out.find("** "), std::string::npos);
}

}  // namespace
}  // namespace korvel::test
