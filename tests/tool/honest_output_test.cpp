// korvel's output never lies: a result that could not be written is a failure, JSON is always
// valid UTF-8, and bytes from input that a terminal would obey are shown escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tool_test.h"

namespace korvel::test {
namespace {

using Json = nlohmann::json;

TEST(ToolHonestOutput, AResultThatCannotBeWrittenIsAFailure) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    const FieldFile field(FieldText());
    const struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {{"version"}, ""},
        {{"--json", "survey"}, ""},
        {{"--version"}, ""},
        {{"help", "check"}, ""},
        {{"shell"}, "version\nsign " + UNSIGNED_ID + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ToolCall call{WithField(field, c.args), c.input};
        call.stdout_file = "/dev/full";
        const ToolRun run = RunKorvel(call);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_EQ(run.err, "korvel: cannot write to standard output: No space left on device\n");
    }
    // The shell stopped at its first answer that nobody could read: the tag was not signed.
    EXPECT_EQ(field.Read(), FieldText());
}

// A closed standard stream is found before anything is opened in its place: results must not
// vanish into a file that took descriptor 1, and nothing is done that nobody could hear of.
TEST(ToolHonestOutput, AClosedStandardStreamIsFoundBeforeAnythingIsDone) {
    const FieldFile field(FieldText());
    const struct {
        std::vector<int> closed;
        std::vector<std::string> args;
        int exit_code;
        std::string out;
        std::string err;
    } cases[] = {
        {{1}, {"version"}, 1, "", "korvel: cannot write to standard output: Bad file descriptor\n"},
        {{1},
         {"--json", "sign", UNSIGNED_ID},
         1,
         "",
         "korvel: cannot write to standard output: Bad file descriptor\n"},
        {{1},
         {"--version"},
         1,
         "",
         "korvel: cannot write to standard output: Bad file descriptor\n"},
        {{2}, {"sign", UNSIGNED_ID}, 1, "", ""},
        {{1, 2}, {"version"}, 1, "", ""},
        // Closed input is an empty one.
        {{0}, {"shell"}, 0, "", ""},
        {{0}, {"version"}, 0, "reader version 012AFF\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back() + " with " + std::to_string(c.closed.size()) + " closed");
        ToolCall call{WithField(field, c.args)};
        call.closed = c.closed;
        const ToolRun run = RunKorvel(call);
        EXPECT_EQ(run.exit_code, c.exit_code) << Describe(run);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(field.Read(), FieldText());
}

TEST(ToolHonestOutput, ShellLinesOfAnyBytesGiveValidJsonAndEscapedText) {
    const FieldFile field(FieldText());
    const std::string script = std::string("\xff\xfe\n") + "ab" + std::string(1, '\0') + "cd\n" +
                               "check \x1b[2J\n" + "version \xc2\x9b" + "1m\n";
    const ToolRun run = RunKorvel({{"--json", "--field", field.Path(), "shell"}, script});
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    std::vector<std::string> errors;
    for (const std::string& line : lines) {
        // nlohmann refuses invalid UTF-8, so parsing shows the line is valid JSON and UTF-8.
        errors.push_back(Json::parse(line).at("error").get<std::string>());
    }
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "unknown command '\\xFF\\xFE'",
                  "unknown command 'ab\\x00cd'",
                  "check: tag ID '\\x1B[2J' has '\\x1B', which is not a hex digit (0-9, A-F)",
                  "version: unexpected argument '\\xC2\\x9B1m'",
              }));
    // Standard error shows the same escapes, and a NUL does not cut a message short.
    EXPECT_NE(run.err.find("korvel: unknown command 'ab\\x00cd'\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace korvel::test
