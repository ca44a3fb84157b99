// What korvel refuses before loading the library: IDs the library could never match, numbers
// outside their ranges, and words a command does not take. Each refusal says what would be right.
#include <gtest/gtest.h>

#include "tool_test.h"

namespace korvel::test {
namespace {

struct Refusal {
    std::vector<std::string> args;
    std::string problem;  // the first line of standard error, after "korvel: "
};

// A malformed field file would make any loaded run exit 1: exit 2 shows nothing was loaded.
void ExpectRefused(const Refusal& refusal) {
    const FieldFile broken("this is no field file\n");
    std::string shown;
    for (const std::string& arg : refusal.args) {
        shown += arg + " ";
    }
    SCOPED_TRACE(shown);
    const ToolRun run = RunKorvel(WithField(broken, refusal.args));
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> err = Lines(run.err);
    ASSERT_EQ(err.size(), 2u) << run.err;
    EXPECT_EQ(err[0], "korvel: " + refusal.problem);
    EXPECT_TRUE(err[1].starts_with("usage: korvel ")) << run.err;
}

TEST(ToolCheckedInput, IdsAreCheckedBeforeAnyLibraryCall) {
    std::string lower = SIGNED_ID;
    lower.back() = 'f';
    std::string upper = SIGNED_ID;
    upper.back() = 'F';
    const Refusal refusals[] = {
        // The library compares IDs exactly: the upper-case spelling is suggested, not guessed.
        {{"check", lower},
         "check: tag IDs are upper case, as survey lists them: did you mean " + upper + "?"},
        {{"sign", "3074257BF71900000000000G"},
         "sign: tag ID '3074257BF71900000000000G' has 'G', which is not a hex digit (0-9, A-F)"},
        {{"clear", SIGNED_ID.substr(1)},
         "clear: tag ID '" + SIGNED_ID.substr(1) +
             "' has an odd number of digits (23); an ID has two per byte"},
        {{"check", "30"},
         "check: tag ID '30' lacks the accepted prefix " + PREFIX +
             ": the library skips every tag without it"},
        {{"write", std::string(130, 'A'), "1"},
         "write: the tag ID has 130 digits; an ID has at most 128"},
        // A tag in the field without the accepted prefix is named as such, not "not found".
        {{"check", FOREIGN_ID},
         "check: tag ID '" + FOREIGN_ID + "' lacks the accepted prefix " + PREFIX +
             ": the library skips every tag without it"},
        // Bytes that would reach the terminal raw are shown escaped.
        {{"check", "30\x1b[2J"},
         "check: tag ID '30\\x1B[2J' has '\\x1B', which is not a hex digit (0-9, A-F)"},
    };
    for (const Refusal& refusal : refusals) {
        ExpectRefused(refusal);
    }
}

TEST(ToolCheckedInput, NumbersHaveRangesAndOneSpelling) {
    const auto outside = [](std::string what, std::string range, std::string given) {
        return what + " must be a number from " + range + " (decimal, or hex with 0x), not '" +
               given + "'";
    };
    const auto mark = [](std::string given) {
        return "write: MARK must be a number from 0 to 255 (decimal, or hex with 0x), or "
               "4294967295 (0xFFFFFFFF) for a cleared record; not '" +
               given + "'";
    };
    const Refusal refusals[] = {
        {{"survey", "--attempts", "0"}, outside("survey: --attempts", "1 to 100", "0")},
        {{"survey", "--attempts", "-1"}, outside("survey: --attempts", "1 to 100", "-1")},
        {{"survey", "--attempts", "101"}, outside("survey: --attempts", "1 to 100", "101")},
        {{"--open-attempts", "0", "version"}, outside("--open-attempts", "1 to 100", "0")},
        {{"--open-attempts", " 3", "version"}, outside("--open-attempts", "1 to 100", " 3")},
        {{"power", "set", "0x1G"}, outside("power set: DB", "0 to 255", "0x1G")},
        {{"power", "set", "+20"}, outside("power set: DB", "0 to 255", "+20")},
        // The tag keeps one byte of the mark: a mark that does not fit is refused, not cut.
        {{"write", SIGNED_ID, "300"}, mark("300")},
        {{"write", SIGNED_ID, "0x100"}, mark("0x100")},
    };
    for (const Refusal& refusal : refusals) {
        ExpectRefused(refusal);
    }
}

TEST(ToolCheckedInput, WordsACommandDoesNotTakeAreNamed) {
    const Refusal refusals[] = {
        {{"survey", "--attempts"}, "survey: --attempts takes one value"},
        {{"survey", "--attempts", "1", "--attempts", "2"}, "survey: --attempts takes one value"},
        {{"version", "--frobnicate"}, "version: unknown option '--frobnicate'"},
        {{"sign", SIGNED_ID, "extra"}, "sign: unexpected argument 'extra'"},
        {{"power", "up"}, "power: unexpected argument 'up'"},
        {{"write", SIGNED_ID}, "write: missing tag ID or MARK"},
        {{"completion", "fish"}, "completion: SHELL must be bash or zsh, not 'fish'"},
    };
    for (const Refusal& refusal : refusals) {
        ExpectRefused(refusal);
    }
}

TEST(ToolCheckedInput, HexAndDecimalMeanTheSameEverywhere) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"power", "set", "0x14"}, "power set to 20 dB\n"},
        {{"power", "set", "20"}, "power set to 20 dB\n"},
        {{"--open-attempts", "0x2", "power", "set", "0X16"}, "power set to 22 dB\n"},
        {{"write", UNSIGNED_ID, "0xFF"}, "wrote mark 255 to " + UNSIGNED_ID + "\n"},
        {{"survey", "--attempts", "0x1"},
         UNSIGNED_ID + "  not signed\n" + SIGNED_ID + "  " + SIGNED_DATE + "\n" + FAR_ID +
             "  not signed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const FieldFile field(FieldText());
        const ToolRun run = RunKorvel(WithField(field, c.args));
        EXPECT_EQ(run.exit_code, 0) << Describe(run);
        EXPECT_EQ(run.out, c.out);
    }
    // The library, not korvel, refuses a power it cannot set, with its own status.
    const FieldFile field(FieldText());
    const ToolRun refused = RunKorvel(WithField(field, {"power", "set", "0x28"}));
    EXPECT_EQ(refused.exit_code, 1) << Describe(refused);
}

TEST(ToolCheckedInput, ShellLinesFollowTheSameRules) {
    const FieldFile field(FieldText());
    const ToolRun run =
        RunKorvel({{"--field", field.Path(), "shell"},
                   "quit now\ncheck " + SIGNED_ID + " extra\nversion\nexit\npower\n"});
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    // "quit now" is refused like any line with a word too many, so the shell goes on; "exit"
    // ends it as "quit" does.
    EXPECT_EQ(run.out, "reader version 012AFF\n");
    EXPECT_EQ(Lines(run.err),
              (std::vector<std::string>{"korvel: quit: unexpected argument 'now'", "usage: quit",
                                        "korvel: check: unexpected argument 'extra'",
                                        "usage: check ID"}));
}

}  // namespace
}  // namespace korvel::test
