// What korvel's process holds at its peak: the simulator keeps no record of the SDK calls
// unless --trace asks for them, so a survey of a full field stays small and a long shell
// session does not grow with the commands it runs. Peaks are read from the child's ru_maxrss;
// nothing here is timed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"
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

// A trace's header of `bytes` bytes whose padding member holds arrays of empty objects,
// `per_array` a piece: valid JSON, which the old reader built in full (6.5 GB for 256 MiB).
void WriteTraceOfEmptyObjects(const std::string& path, size_t bytes, size_t per_array) {
    std::ofstream out(path, std::ios::binary);
    const std::string head = R"({"trace":"korvel-stapi-trace","version":1,"sdk":"x","pad":[[{})";
    out << head;
    size_t written = head.size();
    size_t in_array = 1;
    std::string chunk;
    while (written + 4 < bytes) {
        chunk += in_array == per_array ? "],[{}" : ",{}";
        in_array = in_array == per_array ? 1 : in_array + 1;
        written += in_array == 1 ? 5 : 3;
        if (chunk.size() >= (1 << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk << "]]}\n";
}

// korvel with `args` under a limit of `kib` KiB of address space.
ToolRun RunLimitedTo(int kib, const std::vector<std::string>& args) {
    ToolCall call{
        {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"", KORVEL_TOOL_PATH}};
    call.args.insert(call.args.end(), args.begin(), args.end());
    call.program = "/bin/sh";
    return RunKorvel(call);
}

// Running out of memory while reading a trace within every bound refuses it as a trace: no
// abort (trace show), no "field file refused" (the simulator's replay load).
TEST(ToolMemory, ATraceLargerThanTheMemoryLeftIsRefusedAsATrace) {
    if (SANITIZED) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    const TempDir dir;
    const std::string path = (dir.Path() / "calls.trace").string();
    {
        // 64 MiB of calls, some 350 MB once read.
        std::ofstream out(path, std::ios::binary);
        std::string text = R"({"trace":"korvel-stapi-trace","version":1,"sdk":"x"})"
                           "\n";
        for (int call = 1; text.size() < (size_t{64} << 20); ++call) {
            text += R"({"call":)" + std::to_string(call) +
                    R"(,"fn":"SkyeTek_FreeData","args":{"data":0}})"
                    "\n";
        }
        out << text;
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"trace", "show", path}, {"--replay", path, "version"}}) {
        const ToolRun run = RunLimitedTo(250000, args);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("error: trace refused: " + path + ":")) << run.err;
        EXPECT_TRUE(run.err.ends_with("out of memory for the trace\n")) << run.err;
    }
}

TEST(ToolMemory, AHugeTraceOfEmptyObjectsIsRefusedUnderAnAddressSpaceLimit) {
    if (SANITIZED) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    const TempDir dir;
    const struct {
        const char* name;
        size_t bytes;
        size_t per_array;
        const char* why;  // after "PATH:1: column N: "
    } cases[] = {
        {"one-line.trace", (size_t{256} << 20) - 4096, size_t{1} << 40,
         "the line is longer than 16 MiB, more than a trace line holds"},
        {"arrays.trace", size_t{15} << 20, 65536,
         "more than 262204 values in one line, more than a trace holds"},
        {"one-array.trace", size_t{15} << 20, size_t{1} << 40,
         "more than 65536 elements in one array, more than a trace holds"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (dir.Path() / test.name).string();
        WriteTraceOfEmptyObjects(path, test.bytes, test.per_array);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"trace", "show", path}, {"--replay", path, "version"}}) {
            // 3 GB of address space, which the old reader's 6.5 GB did not fit in.
            const ToolRun run = RunLimitedTo(3000000, args);
            EXPECT_EQ(run.exit_code, 1) << Describe(run);
            EXPECT_EQ(run.out, "");
            const std::string said = "error: trace refused: " + path + ":1: column ";
            EXPECT_EQ(run.err.substr(0, said.size()), said) << Describe(run);
            EXPECT_TRUE(run.err.ends_with(std::string(test.why) + "\n")) << Describe(run);
        }
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace korvel::test
