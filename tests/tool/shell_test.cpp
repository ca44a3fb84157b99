// korvel shell: a script on standard input runs line by line on one open reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tool_test.h"

namespace korvel::test {
namespace {

using Json = nlohmann::json;

ToolRun RunShell(const FieldFile& field, const std::string& script,
                 std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--field", field.Path(), "shell"});
    return RunKorvel({options, script});
}

TEST(ToolShell, RunsAScriptInOrderUntilQuit) {
    const FieldFile field(FieldText());
    const std::string script =
        "# comments and blank lines are skipped\n"
        "survey --attempts 1\n"
        "\n"
        "sign " +
        UNSIGNED_ID +
        "\n"
        "frobnicate\n"
        "clear " +
        UNSIGNED_ID +
        "\n"
        "check " +
        UNSIGNED_ID +
        "\n"
        "quit\n"
        "version\n";
    const ToolRun run = RunShell(field, script);
    // A line that was not understood is the worst that happened.
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{UNSIGNED_ID + "  not signed",
                                        SIGNED_ID + "  " + SIGNED_DATE, FAR_ID + "  not signed",
                                        "signed " + UNSIGNED_ID, "cleared " + UNSIGNED_ID}));
    // No prompt: standard input is not a terminal. Nothing after quit ran.
    EXPECT_EQ(Lines(run.err), (std::vector<std::string>{
                                  "korvel: unknown command 'frobnicate'", "usage: COMMAND [ARGS]",
                                  "error 1 STATUS_SUCCESS: " + BAD_RECORD_SHOWN}));
}

TEST(ToolShell, ExitCodeIsTheWorstOfItsLines) {
    const FieldFile field(FieldText());
    struct Case {
        std::string script;
        int exit_code;
    };
    const Case cases[] = {
        {"version\npower\n", 0},  // to the end of input, no quit needed
        {"check " + UNSIGNED_ID + "\nversion\n", 1},
        {"shell\n", 2},  // sessions do not nest
        {"demo\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunShell(field, c.script).exit_code, c.exit_code);
    }
}

// The end of the input ends the shell quietly; an input that cannot be read, or a line longer
// than any command, is an error that ends it.
TEST(ToolShell, AnInputThatCannotBeReadOrALineBeyondTheBoundFails) {
    const FieldFile field(FieldText());
    const std::string too_long =
        "korvel: shell: a line longer than 65536 bytes, more than any command; the shell ends\n";
    const struct {
        const char* name;
        std::string shell;  // how the shell's input is given, after `korvel ... shell`
        std::string err;
    } cases[] = {
        {"a folder", "< /", "korvel: shell: cannot read its input: Is a directory\n"},
        {"endless zeros", "< /dev/zero", too_long},
        {"a long line after a good one",
         "<<EOF\nversion\n" + std::string(70000, 'x') + "\nversion\nEOF", too_long},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ToolCall call{{"-c", "exec \"$0\" --field \"$1\" shell " + test.shell, KORVEL_TOOL_PATH,
                       field.Path()}};
        call.program = "/bin/sh";
        const ToolRun run = RunKorvel(call);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_EQ(run.err, test.err);
        // Lines before the fault ran; none after it.
        EXPECT_EQ(Lines(run.out).size(), test.shell.starts_with("<<") ? 1u : 0u) << run.out;
    }
    // At the bound, a line is read (a comment of 65536 bytes).
    const ToolRun longest = RunShell(field, "#" + std::string(65535, 'x') + "\nversion\n");
    EXPECT_EQ(longest.exit_code, 0) << Describe(longest);
    EXPECT_EQ(Lines(longest.out).size(), 1u);
}

TEST(ToolShell, KeepsOneReaderOpenAndGivesOneJsonObjectPerLine) {
    const FieldFile field(FieldText());
    const std::string script = "version\nwrite " + UNSIGNED_ID + " x\ncheck " + SIGNED_ID + "\n";
    const ToolRun run = RunShell(field, script, {"--json", "--trace"});
    ASSERT_EQ(run.exit_code, 2) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;  // three lines and the closing

    std::vector<std::string> commands;
    size_t discoveries = 0;
    size_t releases_before_close = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Json result = Json::parse(lines[i]);
        commands.push_back(result.at("command").get<std::string>());
        for (const Json& call : result.at("trace")) {
            discoveries += call.at("function").get<std::string>() == "SkyeTek_DiscoverReaders";
            releases_before_close +=
                i + 1 < lines.size() &&
                call.at("function").get<std::string>() == "SkyeTek_FreeReaders";
        }
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"version", "write", "check", "close"}));
    EXPECT_EQ(discoveries, 1u);
    EXPECT_EQ(releases_before_close, 0u);
    // The bad line is an object too, so a script can match answers to its lines.
    const Json bad = Json::parse(lines[1]);
    EXPECT_FALSE(bad.at("ok").get<bool>());
    EXPECT_EQ(bad.at("usage").get<std::string>(), "write ID MARK");
    EXPECT_FALSE(bad.contains("status"));
}

}  // namespace
}  // namespace korvel::test
