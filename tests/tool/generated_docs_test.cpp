// The completion scripts and the man page that the build generates: the ones korvel prints, and
// each naming every command and option that korvel's help lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "temp_dir.h"
#include "tool_test.h"

namespace korvel::test {
namespace {

// The tests join relative subpaths onto this root with operator/; an absolute subpath would
// replace the root instead of extending it.
const std::filesystem::path SHARE = KORVEL_SHARE_DIR;

// The first word of each row of a section of `korvel --help` ("  power set DB  ..." gives
// "power" and "set").
struct HelpWords {
    std::vector<std::string> commands;     // first words
    // Kept apart from commands because the completions must leave these out while the man page
    // must still name them.
    std::vector<std::string> shell_only;   // first words of the commands only a shell takes
    std::vector<std::string> subcommands;  // second words of two-word commands
    // Long options only, without the comma that may follow them in the help.
    std::vector<std::string> options;
};

// Walks the help line by line: a line without the two-space indent becomes the current section,
// and each indented line is a row of it. The exit code is not looked at here; the caller's minimum
// counts catch help that came out empty or in another layout.
HelpWords FromHelp() {
    const ToolRun help = RunKorvel({"--help"});
    HelpWords words;
    std::string section;
    for (const std::string& line : Lines(help.out)) {
        if (!line.starts_with("  ")) {
            section = line;
            continue;
        }
        // Rows are "  USAGE" padded to column 26, then the summary.
        std::istringstream row(line.substr(2, 24));
        // A one-word usage leaves second empty, because the cut at 24 characters keeps the
        // summary's first word out of the stream.
        std::string first;
        std::string second;
        row >> first >> second;
        // Searches the whole line, since the marker may stand beyond the part cut out for the
        // usage. This has to come before the plain "Commands:" branch, which would otherwise take
        // the row as an ordinary command.
        if (section == "Commands:" && line.find("in the shell:") != std::string::npos) {
            words.shell_only.push_back(first);
        } else if (section == "Commands:") {
            words.commands.push_back(first);
            // Only a lower-case second word is literal: "power set DB" gives "set", while a
            // placeholder such as "ID" or a bracketed part fails the range test.
            if (!second.empty() && second.front() >= 'a' && second.front() <= 'z') {
                words.subcommands.push_back(second);
            }
        } else if (section == "Options:" && first.starts_with("--")) {
            // "--json," is stored as "--json". The starts_with test has already shown that first
            // is not empty, so back() is valid.
            words.options.push_back(first.back() == ',' ? first.substr(0, first.size() - 1)
                                                        : first);
        }
    }
    return words;
}

// What `script` prints when bash runs it, its standard output and then its error; "" when bash
// cannot be run.
std::string Bash(const std::string& script) {
    ChildCall call;
    call.program = "bash";
    call.input = script;  // bash reads a script on its standard input
    try {
        const ChildRun run = RunChild(call);
        return run.out + run.err;
    } catch (const std::runtime_error&) {
        return "";
    }
}

TEST(ToolGeneratedDocs, TheBuildsFilesAreWhatKorvelPrints) {
    const struct {
        std::vector<std::string> args;
        std::filesystem::path file;
    } documents[] = {
        {{"completion", "bash"}, SHARE / "bash-completion/completions/korvel"},
        {{"completion", "zsh"}, SHARE / "zsh/vendor-completions/_korvel"},
        {{"manpage"}, SHARE / "man/man1/korvel.1"},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.file.string());
        const ToolRun run = RunKorvel(document.args);
        EXPECT_EQ(run.exit_code, 0) << Describe(run);
        EXPECT_FALSE(run.out.empty());
        EXPECT_EQ(ReadFile(document.file), run.out);
    }
}

TEST(ToolGeneratedDocs, EachNamesEveryCommandAndOptionOfTheHelp) {
    const HelpWords words = FromHelp();
    ASSERT_GE(words.commands.size(), 10u);
    ASSERT_GE(words.options.size(), 6u);
    const std::string bash = ReadFile(SHARE / "bash-completion/completions/korvel");
    const std::string zsh = ReadFile(SHARE / "zsh/vendor-completions/_korvel");
    const std::string man = ReadFile(SHARE / "man/man1/korvel.1");
    const auto roff = [](std::string text) {
        for (size_t at = 0; (at = text.find('-', at)) != std::string::npos; at += 2) {
            text.insert(at, "\\");
        }
        return text;
    };
    // The words bash offers first: those of the line for an empty command.
    const size_t top = bash.find("\"\") COMPREPLY=($(compgen -W \"");
    ASSERT_NE(top, std::string::npos) << bash;
    const size_t list = bash.find('"', top + 3) + 1;
    const std::string offered = " " + bash.substr(list, bash.find('"', list) - list) + " ";
    for (const std::string& command : words.commands) {
        SCOPED_TRACE(command);
        EXPECT_NE(offered.find(" " + command + " "), std::string::npos) << offered;
        EXPECT_NE(zsh.find("'" + command + ":"), std::string::npos);
        EXPECT_NE(man.find(".B " + roff(command)), std::string::npos);
    }
    // quit and exit are refused on the command line (exit 2): completing them would mislead.
    ASSERT_FALSE(words.shell_only.empty());
    for (const std::string& command : words.shell_only) {
        SCOPED_TRACE(command);
        EXPECT_EQ(offered.find(" " + command + " "), std::string::npos) << offered;
        EXPECT_EQ(zsh.find("'" + command + ":"), std::string::npos);
        EXPECT_NE(man.find(roff(".B " + command)), std::string::npos);
    }
    for (const std::string& word : words.subcommands) {
        EXPECT_NE(bash.find("W \"" + word), std::string::npos) << word;
        EXPECT_NE(zsh.find("compadd -- " + word), std::string::npos) << word;
    }
    for (const std::string& option : words.options) {
        SCOPED_TRACE(option);
        EXPECT_NE(bash.find(option), std::string::npos);
        EXPECT_NE(zsh.find("'" + option + "["), std::string::npos);
        EXPECT_NE(man.find(roff(option)), std::string::npos);
    }
}

// complete_line stands in for bash's own completion call: its arguments become COMP_WORDS, and the
// last one is the word being completed. For "korvel po" there are two arguments, so COMP_CWORD is
// 1. A final '' means that nothing of the word has been typed yet.
TEST(ToolGeneratedDocs, BashCompletesCommandsTheirWordsAndOptions) {
    const std::string script = "source " + (SHARE / "bash-completion/completions/korvel").string() +
                               "\n"
                               "complete_line() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1));\n"
                               "  COMPREPLY=(); _korvel; echo \"${COMPREPLY[*]}\"; }\n"
                               "complete_line korvel po\n"
                               "complete_line korvel power ''\n"
                               "complete_line korvel --json survey --att\n"
                               "complete_line korvel --open-attempts 3 he\n"
                               "complete_line korvel help su\n"
                               "complete_line korvel completion ''\n";
    const std::string out = Bash(script);
    if (out.empty()) {
        GTEST_SKIP() << "bash cannot be run here";
    }
    const std::vector<std::string> lines = Lines(out);
    // Each complete_line call echoes one line even without candidates, so six calls give six lines
    // and the indexes below match the order of the calls.
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], "power");
    // The trailing space shows that more candidates follow "set".
    EXPECT_TRUE(lines[1].starts_with("set ")) << lines[1];
    EXPECT_EQ(lines[2], "--attempts");
    // The 3 is taken as the value of --open-attempts, not as the command, so "he" still completes
    // to a command.
    EXPECT_EQ(lines[3], "help");
    EXPECT_EQ(lines[4], "survey");
    EXPECT_TRUE(lines[5].starts_with("bash zsh ")) << lines[5];
}

}  // namespace
}  // namespace korvel::test
