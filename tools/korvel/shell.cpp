#include "shell.h"

#include "command_line.h"
#include "shell_input.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace korvel::tool {
namespace {

// Splits at any run of whitespace; quotes have no special meaning, so a word cannot contain a
// space.
Words SplitWords(const std::string& line) {
    std::istringstream stream(line);
    Words words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// "help" lists what a shell line can be; "help COMMAND" explains one.
Result ShellHelp(const std::string& topic) {
    Result result = Success("help");
    if (!topic.empty()) {
        const std::string text = HelpFor(topic, "");
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            result.lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        result.fields["topic"] = topic;
        result.fields["text"] = text;
        return result;
    }
    Json usages = Json::array();
    for (const Command& command : CommandTable()) {
        if (command.kind != CommandKind::READER && command.kind != CommandKind::HELP &&
            command.kind != CommandKind::QUIT) {
            continue;
        }
        std::string line = command.Usage();
        // Makes the usage exactly 24 characters wide so that the summaries line up; the JSON list
        // gets it whole.
        line.resize(24, ' ');
        result.lines.push_back(line + std::string(command.summary));
        usages.push_back(command.Usage());
    }
    result.fields["commands"] = usages;
    return result;
}

}  // namespace

int RunShell(Session& session, std::FILE* input, bool interactive) {
    Output& output = session.GetOutput();
    output.SetUsagePrefix("");
    if (!session.Open()) {
        return 1;
    }
    int worst = 0;
    std::string line;
    while (true) {
        if (interactive) {
            output.Prompt("korvel> ");
        }
        std::string why;
        const LineRead read = ReadShellLine(input, line, why);
        if (read != LineRead::LINE) {
            if (interactive) {
                output.Prompt("\n");  // leave the terminal on a fresh line
            }
            if (read == LineRead::FAILED) {
                output.ErrorLine("korvel: shell: cannot read its input: " + why);
                worst = std::max(worst, 1);
            } else if (read == LineRead::TOO_LONG) {
                output.ErrorLine("korvel: shell: a line longer than " +
                                 std::to_string(MAX_SHELL_LINE_BYTES) +
                                 " bytes, more than any command; the shell ends");
                worst = std::max(worst, 1);
            }
            break;
        }
        const Words words = SplitWords(line);
        if (words.empty() || words.front().starts_with("#")) {
            continue;  // blank lines and comments, for scripts
        }
        ParsedLine parsed = ParseShellLine(words);
        const CommandKind kind =
            parsed.request.command ? parsed.request.command->kind : CommandKind::READER;
        if (!parsed.usage_error && kind == CommandKind::QUIT) {
            break;
        }
        if (parsed.options.help || (!parsed.usage_error && kind == CommandKind::HELP)) {
            session.Print(ShellHelp(parsed.request.topic));
            continue;
        }
        if (!parsed.usage_error && kind != CommandKind::READER) {
            parsed.usage_error = UsageError(
                words.front(), words.front() + " is not available inside the shell", "help");
        }
        const int code = parsed.usage_error ? session.Print(std::move(*parsed.usage_error))
                                            : session.Run(parsed.request);
        worst = std::max(worst, code);
        if (output.Failed()) {
            break;  // nobody sees the answers: run no more commands
        }
    }
    session.Close();
    return worst;
}

}  // namespace korvel::tool
