// korvel demo: the scripted tour on the built-in field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tool_test.h"

namespace korvel::test {
namespace {

TEST(ToolDemo, TourSignsChecksAndClearsATagOfTheBuiltInField) {
    // The powers below are the defaults: no Korvel.ini next to the tool.
    ASSERT_FALSE(std::filesystem::exists(std::string(KORVEL_BIN_DIR) + "/Korvel.ini"));
    // The tour ignores a field file named in the environment: it is about the built-in field.
    const FieldFile broken("this is no field file\n");
    const ToolRun run = RunKorvel({{"demo"}, "", {{"STAPI_SIM_FIELD", broken.Path()}}});
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.err, "");

    const std::vector<std::string> lines = Lines(run.out);
    const auto step = [&](const std::string& start) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.starts_with(start); });
    };
    const auto sign = step("5. Sign ");
    ASSERT_NE(sign, lines.end()) << run.out;
    // The first survey is followed by what it leaves unexplained: the tag without the accepted
    // prefix, and the far tag that only the second power setting reaches.
    const auto survey = step("4. Survey the field");
    ASSERT_NE(survey, lines.end()) << run.out;
    ASSERT_GE(sign - survey, 4) << run.out;
    EXPECT_EQ(*(sign - 2),
              "   (The field also holds E2003412B802011526409610, which lacks the accepted prefix "
              "and is skipped.)");
    EXPECT_EQ(
        *(sign - 1),
        "   (...0005 answers only from 18 dB on; ReadTags surveys at 15 dB, then 20 dB, so it "
        "comes last.)");
    EXPECT_TRUE((sign - 3)->starts_with("   " KORVEL_ACCEPTED_PREFIX "000000000005  "))
        << *(sign - 3);
    for (auto listed = survey + 1; listed != sign - 2; ++listed) {
        EXPECT_FALSE(listed->starts_with("   E200")) << *listed;
    }

    // The tag the tour signs is named in step 5; its check follows, and after clearing the
    // library refuses it with its own (converted) text.
    const std::string id = sign->substr(8, sign->find(':') - 8);
    EXPECT_EQ(*(sign + 1), "   signed " + id);
    const auto check = step("6. Check it");
    ASSERT_NE(check, lines.end());
    EXPECT_TRUE((check + 1)->starts_with("   " + id + ": signed on ")) << *(check + 1);
    EXPECT_TRUE((check + 1)->ends_with(", mark 1")) << *(check + 1);
    const auto refused = step("8. Check it again");
    ASSERT_NE(refused, lines.end());
    EXPECT_EQ(*(refused + 1), "   error 1 STATUS_SUCCESS: " + BAD_RECORD_SHOWN);

    // No library log lines unless asked for.
    EXPECT_EQ(run.out.find("** "), std::string::npos);
}

}  // namespace
}  // namespace korvel::test
