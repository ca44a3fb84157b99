// Command lines korvel cannot run: exit 2, a short usage line, and nothing touched.
#include <gtest/gtest.h>

#include <regex>

#include "tool_test.h"

namespace korvel::test {
namespace {

TEST(ToolUsage, BadCommandLinesExitTwoBeforeLoadingAnything) {
    // A malformed field file would make any loaded run exit 1: exit 2 shows nothing was loaded.
    const FieldFile broken("this is no field file\n");
    // Each row follows --field FILE, so the empty row is a command line with an option and no
    // command. 4294967296 is 2^32, one more than 32 bits can hold (4294967295), so the mark must
    // be refused and not wrap to 0.
    const std::vector<std::vector<std::string>> bad_lines = {
        {},
        {"frobnicate"},
        {"--frobnicate", "version"},
        {"version", "extra"},
        {"sign"},
        {"sign", UNSIGNED_ID, "extra"},
        {"write", UNSIGNED_ID},
        {"write", UNSIGNED_ID, "seven"},
        {"write", UNSIGNED_ID, "4294967296"},
        {"check", "ID WITH SPACES"},
        {"power", "set"},
        {"power", "set", "loud"},
        {"power", "up", "20"},
        {"survey", "--attempts"},
        {"survey", "--attempts", "many"},
        {"--open-attempts", "x", "version"},
        {"--open-attempts"},
        {"demo", "--json"},
    };
    for (const std::vector<std::string>& args : bad_lines) {
        std::string shown;
        for (const std::string& arg : args) {
            shown += arg + " ";
        }
        SCOPED_TRACE(shown);
        const ToolRun run = RunKorvel(WithField(broken, args));
        EXPECT_EQ(run.exit_code, 2) << Describe(run);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> err = Lines(run.err);
        // ASSERT and not EXPECT: err[0] and err[1] are read next and would be out of range with
        // fewer lines. A failure here ends the whole test, so the rows after it do not run.
        ASSERT_EQ(err.size(), 2u) << run.err;
        EXPECT_TRUE(err[0].starts_with("korvel: ")) << run.err;
        EXPECT_TRUE(err[1].starts_with("usage: korvel ")) << run.err;
    }
}

TEST(ToolUsage, AnEmptyFileOrPathIsRefusedByTheOptionsName) {
    // Each option is paired with the words its refusal must contain. The value is present but
    // empty, which is a different case from an option with no value after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--field", "--field needs a file name"},   {"--library", "--library needs a path"},
        {"--record", "--record needs a file name"}, {"--sdk", "--sdk needs a path"},
        {"--replay", "--replay needs a file name"},
    };
    for (const auto& [option, said] : cases) {
        SCOPED_TRACE(option);
        // WithField is left out here, because --field is itself one of the options under test.
        const ToolRun run = RunKorvel({option, "", "version"});
        EXPECT_EQ(run.exit_code, 2) << Describe(run);
        EXPECT_NE(run.err.find("korvel: " + said), std::string::npos) << run.err;
    }
}

TEST(ToolUsage, OptionsTakeEqualsValuesAndStandBeforeOrAfterTheCommand) {
    const FieldFile field(FieldText());
    // The first row joins values with '=', the second puts the tool's options after the command
    // and its option, and the third puts --field between the command and --attempts.
    const std::vector<std::vector<std::string>> spellings = {
        {"--field=" + field.Path(), "--open-attempts=2", "survey", "--attempts=1"},
        {"survey", "--attempts", "1", "--field", field.Path(), "--open-attempts", "2"},
        {"survey", "--field", field.Path(), "--attempts", "1"},
    };
    for (const std::vector<std::string>& args : spellings) {
        SCOPED_TRACE(args.front());
        const ToolRun run = RunKorvel(args);
        EXPECT_EQ(run.exit_code, 0) << Describe(run);
        // FieldText() has four tags, but the one without the accepted prefix is not listed, which
        // leaves three lines.
        EXPECT_EQ(Lines(run.out).size(), 3u) << run.out;
    }
}

TEST(ToolUsage, HelpCommandAndHelpOptionSayTheSameWithoutLoadingAnything) {
    const FieldFile broken("this is no field file\n");
    // Checks what all successful help runs share and returns standard output for comparison.
    // EXPECT is needed here: an ASSERT returns without a value, which a lambda returning a string
    // cannot do.
    const auto run = [&](std::vector<std::string> args) {
        const ToolRun result = RunKorvel(WithField(broken, std::move(args)));
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        EXPECT_EQ(result.err, "");
        return result.out;
    };
    EXPECT_EQ(run({"help"}), run({"--help"}));
    const std::string check = run({"help", "check"});
    EXPECT_EQ(check, run({"check", "--help"}));
    EXPECT_EQ(check, run({"check", "-h"}));
    EXPECT_TRUE(check.starts_with("usage: korvel check ID\n\ncheck a tag's signature")) << check;
    EXPECT_NE(check.find("  ID  "), std::string::npos) << check;
    // A command's help covers the commands under it.
    const std::string power = run({"help", "power"});
    // The newline right after "power" matters: without it the usage line of "power set DB" would
    // also match.
    EXPECT_NE(power.find("usage: korvel power\n"), std::string::npos) << power;
    EXPECT_NE(power.find("usage: korvel power set DB\n"), std::string::npos) << power;
    EXPECT_EQ(run({"help", "power", "set"}), run({"power", "set", "--help"}));

    // Called directly because the run lambda expects exit 0, and an unknown command name must give
    // 2.
    const ToolRun unknown = RunKorvel(WithField(broken, {"help", "frobnicate"}));
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.err, "korvel: help: no command 'frobnicate'\nusage: korvel help [COMMAND]\n");
}

TEST(ToolUsage, ShellHelpExplainsOneCommandToo) {
    const FieldFile field(FieldText());
    // The second member is the script for standard input: the same help asked for in both ways,
    // one per line.
    const ToolRun run =
        RunKorvel({{"--field", field.Path(), "shell"}, "help survey\nsurvey --help\n"});
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    // Inside the shell a usage line starts with the command, without the "korvel " seen on the
    // command line.
    const std::string once =
        "usage: survey [--attempts N]\n\nlist the tags in the field with their sign dates\n\n"
        "  --attempts N            inventories per power setting, 1 to 100 (default 3)\n";
    EXPECT_EQ(run.out, once + once);
}

TEST(ToolUsage, DemoRefusesAFieldFile) {
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(WithField(field, {"demo"}));
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    // The file must still hold the text it was made with, so the refused run wrote nothing to it.
    EXPECT_EQ(field.Read(), FieldText());
}

TEST(ToolUsage, HelpListsEveryCommandAndVersionNamesTheTool) {
    const ToolRun help = RunKorvel({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    for (const std::string command :
         {"version", "power", "power set DB", "sign ID", "write ID MARK", "clear ID", "check ID",
          "survey [--attempts N]", "shell", "demo", "--open-attempts N", "--field FILE", "--log",
          "--trace", "--json", "--version"}) {
        // The two spaces in front tie the match to an indented entry: "version" is not satisfied
        // by "--version", which has dashes there.
        EXPECT_NE(help.out.find("  " + command + " "), std::string::npos) << command;
    }
    const ToolRun version = RunKorvel({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // regex_match must cover the whole output, so "korvel 1.2.3" and one newline pass, while a
    // missing number or an extra line fails.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("korvel [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

}  // namespace
}  // namespace korvel::test
