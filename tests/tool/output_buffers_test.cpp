// The buffers korvel hands the library are sized from bounds it can compute, and a text past
// them stops the tool with a message instead of corrupting its memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool_test.h"

namespace korvel::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// The longest ID korvel accepts on its command line, in hex digits.
constexpr size_t LONGEST_ID_DIGITS = 128;

std::string Hex(size_t bytes, const std::string& start = "") {
    std::string text = start;
    while (text.size() < 2 * bytes) {
        text += "5A";
    }
    return text;
}

TEST(ToolOutputBuffers, SurveysOfManyTagsOrHugeIdsAreListedInFull) {
    std::string many = "reader power 15\nreader optimal-power 15\n";
    for (int i = 0; i < 2600; ++i) {
        many += "tag " + PREFIX + "0000" + std::to_string(10000000 + i) + "\n";
    }
    const std::string huge_id = Hex(33000, PREFIX);
    const struct {
        const char* name;
        std::string field;
        size_t lines;
    } cases[] = {
        {"2,600 tags", many, 2600},
        {"a 33,000-byte ID", "reader power 15\nreader optimal-power 15\ntag " + huge_id + "\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldFile field(c.field);
        const ToolRun run = RunKorvel(WithField(field, {"survey", "--attempts", "1"}));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(Lines(run.out).size(), c.lines);
        EXPECT_EQ(run.err, "");
    }
    const FieldFile field(cases[1].field);
    EXPECT_EQ(RunKorvel(WithField(field, {"survey", "--attempts", "1"})).out,
              huge_id + "  not signed\n");
}

// An inventory lists at most 65535 tags, but a survey at two power settings can list two full
// inventories of different tags, here of the longest IDs korvel accepts (128 digits).
TEST(ToolOutputBuffers, TwoFullInventoriesOfTheLongestIdsAreListedInFull) {
    std::string text = "reader power 15\nreader optimal-power 15\n";
    const auto add = [&](int tags, int first, const char* power) {
        for (int i = first; i < first + tags; ++i) {
            char digits[LONGEST_ID_DIGITS + 1];
            std::snprintf(digits, sizeof digits, "%0*d",
                          static_cast<int>(LONGEST_ID_DIGITS - PREFIX.size()), i);
            text += "tag " + PREFIX + digits + power + "\n";
        }
    };
    // The first 65535 lines are seen only at the second setting (20 dB), which lists no
    // others: the inventory stops at its count.
    add(65535, 0, " min-power 18");
    add(65535, 65535, "");
    const FieldFile field(text);
    const ToolRun run = RunKorvel(WithField(field, {"--quiet", "survey", "--attempts", "1"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 131070u);
    EXPECT_TRUE(run.err.starts_with("warning: ")) << run.err;
}

// A text longer than any room korvel could compute (an ID of millions of digits, which the
// tool would never pass but a reader can report) is copied in one go, maybe last byte first:
// it stops the tool however far past the room its first byte lands.
TEST(ToolOutputBuffers, ATextFarPastItsRoomStopsTheToolWhereverItLands) {
    const FieldFile field("tag " + Hex(16 << 20, PREFIX) + "\n");
    const ToolRun run = RunKorvel(WithField(field, {"survey", "--attempts", "1"}));
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "korvel: the library wrote past the end of the 21233341-byte survey buffer; "
              "stopped\n");

    // On a terminal the message starts on an erased line, whatever progress line stood there.
    ToolCall on_terminal{WithField(field, {"survey", "--attempts", "1"})};
    on_terminal.stderr_terminal = true;
    const ToolRun shown = RunKorvel(on_terminal);
    EXPECT_EQ(shown.exit_code, 3);
    EXPECT_NE(shown.err.find("\r\x1b[Kkorvel: the library wrote past the end of the "
                             "21233341-byte survey buffer; stopped"),
              std::string::npos)
        << shown.err;
}

// Room for 100 attempts at two settings is 2 GiB of address space; where a limit leaves less,
// the survey fails with a message instead of aborting.
// korvel under a limit of `kib` KiB of address space.
ToolCall LimitedTo(int kib, const FieldFile& field, std::vector<std::string> args) {
    ToolCall call;
    call.program = "/bin/sh";
    call.args = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                 KORVEL_TOOL_PATH, "--field", field.Path()};
    call.args.insert(call.args.end(), args.begin(), args.end());
    return call;
}

TEST(ToolOutputBuffers, ARoomLargerThanTheAddressSpaceShrinksToWhatItHolds) {
    if (SANITIZED) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    // Ten attempts ask for 212 MB of room; 150 MB of address space hold less, and the survey
    // still lists the field.
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(LimitedTo(150000, field, {"survey", "--attempts", "10"}));
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out, "");
}

TEST(ToolOutputBuffers, ARoomShrinksToItsFloorWhereHalvingWouldPassIt) {
    if (SANITIZED) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    // 100 attempts ask for 2 GiB; halving it gives 33 MB, which 40 MB of address space do not
    // hold, then 16.6 MB, below the floor of two full inventories (21 MB), which they do.
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(LimitedTo(40000, field, {"survey", "--attempts", "100"}));
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out).size(), 3u) << run.out;
}

TEST(ToolOutputBuffers, ARoomThatCannotBeHadIsAFailureNotAnAbort) {
    if (SANITIZED) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    // 20 MB hold the tool but not two full inventories' room.
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(LimitedTo(20000, field, {"survey", "--attempts", "10"}));
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("korvel: no memory for the ") &&
                run.err.ends_with("-byte survey buffer\n"))
        << run.err;
}

TEST(ToolOutputBuffers, LongVersionsPrintInFullAndTooLongOnesStopTheTool) {
    const std::string long_version = Hex(2100);
    const FieldFile field("reader version " + long_version + "\n");
    const ToolRun run = RunKorvel(WithField(field, {"version"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "reader version " + long_version + "\n");

    // Past the 64 KiB of version the tool makes room for, the guard page stops it.
    const FieldFile too_long("reader version " + Hex(70000) + "\n");
    const ToolRun stopped = RunKorvel(WithField(too_long, {"version"}));
    EXPECT_EQ(stopped.exit_code, 3);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err,
              "korvel: the library wrote past the end of the 131073-byte version buffer; "
              "stopped\n");
}

}  // namespace
}  // namespace korvel::test
