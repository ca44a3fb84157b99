// Long work shows a progress line on a terminal, and only there: never in a pipe, with --json or
// with --quiet. The surveys here take a few seconds of the library's real 100 ms pauses, past
// the second after which the line appears; nothing depends on how much longer they take.
#include <gtest/gtest.h>

#include "tool_test.h"

namespace korvel::test {
namespace {

// 12 attempts at each of the two power settings: some 2.4 s of pauses.
const std::vector<std::string> LONG_SURVEY = {"survey", "--attempts", "12"};

ToolRun RunOnTerminal(const FieldFile& field, std::vector<std::string> args) {
    ToolCall call{WithField(field, std::move(args))};
    call.stderr_terminal = true;
    return RunKorvel(call);
}

TEST(ToolProgress, ALongSurveyShowsAttemptsAndTagsOnATerminalAndClearsTheLine) {
    const FieldFile field(FieldText());
    const ToolRun run = RunOnTerminal(field, LONG_SURVEY);
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(Lines(run.out).size(), 3u) << run.out;
    EXPECT_NE(run.err.find("\rkorvel: survey, power setting "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" of 12, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" tags so far"), std::string::npos) << run.err;
    // The far tag is seen only at the second power setting: the count grows to all three.
    EXPECT_NE(run.err.find("power setting 2 of 2: attempt 12 of 12, 3 tags so far"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.err.ends_with("\r\x1b[K")) << run.err;
}

TEST(ToolProgress, ALongSearchForTheReaderShowsItsAttempts) {
    const FieldFile field("reader found-from-call never\n");
    const ToolRun run = RunOnTerminal(field, {"--open-attempts", "15", "version"});
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_NE(run.err.find("\rkorvel: looking for the reader, up to 15 attempts"),
              std::string::npos)
        << run.err;
    // The line is cleared before the error is printed.
    EXPECT_NE(run.err.find("\r\x1b[Kerror 2 STATUS_NO_READER: "), std::string::npos) << run.err;
}

TEST(ToolProgress, NoneWithQuietOrJsonOrWithoutATerminal) {
    const FieldFile field(FieldText());
    for (const std::string option : {"--quiet", "--json"}) {
        std::vector<std::string> args = LONG_SURVEY;
        args.insert(args.begin(), option);
        const ToolRun run = RunOnTerminal(field, args);
        EXPECT_EQ(run.exit_code, 0) << Describe(run);
        EXPECT_EQ(run.err, "") << option;
    }
    const ToolRun piped = RunKorvel(WithField(field, LONG_SURVEY));
    EXPECT_EQ(piped.exit_code, 0) << Describe(piped);
    EXPECT_EQ(piped.err, "");
}

TEST(ToolProgress, LogLinesStillComeInOrderWithTheResults) {
    const FieldFile field(FieldText());
    const ToolRun run = RunOnTerminal(field, {"--log", "survey", "--attempts", "12"});
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines.front(), "** Initializing reader with repeats = 3");
    EXPECT_EQ(lines[lines.size() - 3], UNSIGNED_ID + "  not signed");
    for (size_t i = 0; i + 3 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("** ")) << lines[i];
    }
}

}  // namespace
}  // namespace korvel::test
