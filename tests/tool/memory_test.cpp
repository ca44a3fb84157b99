// What korvel's process holds at its peak: the simulator keeps no record of the SDK calls
// unless --trace asks for them, so a survey of a full field stays small and a long shell
// session does not grow with the commands it runs. Peaks are read from the child's ru_maxrss;
// nothing here is timed.
#include <gtest/gtest.h>

#include <cstdio>

#include "tool_test.h"

namespace korvel::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;  // the sanitizer's shadow memory and quarantine swamp the peak
#else
constexpr bool SANITIZED = false;
#endif

// A field of `tags` signed tags with the accepted prefix, every power seeing all of them.
std::string FullField(int tags) {
    std::string text = "reader version 01 2A FF\nreader power 20\nreader optimal-power 20\n";
    for (int i = 0; i < tags; ++i) {
        char tail[13];
        std::snprintf(tail, sizeof tail, "%012X", static_cast<unsigned>(i));
        const std::string id = PREFIX + tail;
        text += "tag " + id + " memory " + SignedBlocks(id, 1169, 1) + "\n";
    }
    return text;
}

ToolRun ShellOfSurveys(const FieldFile& field, int surveys) {
    std::string script;
    for (int i = 0; i < surveys; ++i) {
        script += "survey --attempts 1\n";
    }
    return RunKorvel({{"--field", field.Path(), "shell"}, script});
}

TEST(ToolMemory, SurveyOfTheLargestFieldPeaksUnder100MiB) {
    if (SANITIZED) {
        GTEST_SKIP() << "peak memory means nothing under the address sanitizer";
    }
    const FieldFile field(FullField(65535));  // the inventory count is 16 bits
    const ToolRun run = RunKorvel(WithField(field, {"survey"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(Lines(run.out).size(), 65535u);
    EXPECT_LT(run.peak_rss_kib, 100 * 1024);
}

TEST(ToolMemory, ShellRunningManySurveysStaysFlat) {
    if (SANITIZED) {
        GTEST_SKIP() << "peak memory means nothing under the address sanitizer";
    }
    constexpr int TAGS = 6000;
    const FieldFile field(FullField(TAGS));
    const ToolRun few = ShellOfSurveys(field, 2);
    const ToolRun many = ShellOfSurveys(field, 6);
    ASSERT_EQ(few.exit_code, 0) << few.err;
    ASSERT_EQ(many.exit_code, 0) << many.err;
    ASSERT_EQ(Lines(many.out).size(), 6u * TAGS);
    // Four surveys more, 48,000 tag reads at two powers, may cost no more than an allocator's
    // slack.
    EXPECT_LT(many.peak_rss_kib - few.peak_rss_kib, 4 * 1024)
        << "2 surveys: " << few.peak_rss_kib << " KiB, 6 surveys: " << many.peak_rss_kib << " KiB";
}

}  // namespace
}  // namespace korvel::test
