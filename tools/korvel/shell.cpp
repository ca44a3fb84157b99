#include "shell.h"

#include "command_line.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace korvel::tool {
namespace {

Words SplitWords(const std::string& line) {
    std::istringstream stream(line);
    Words words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

Result ShellHelp() {
    Result result = Success("help");
    Json usages = Json::array();
    for (const Command& command : CommandTable()) {
        if (command.kind != CommandKind::reader) {
            continue;
        }
        std::string line = command.Usage();
        line.resize(24, ' ');
        result.lines.push_back(line + std::string(command.summary));
        usages.push_back(command.Usage());
    }
    result.lines.push_back("help                    this list");
    result.lines.push_back("quit                    close the reader and leave");
    result.fields["commands"] = usages;
    return result;
}

}  // namespace

int RunShell(Session& session, std::istream& input, bool interactive) {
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
        if (!std::getline(input, line)) {
            if (interactive) {
                output.Prompt("\n");  // leave the terminal on a fresh line
            }
            break;
        }
        const Words words = SplitWords(line);
        if (words.empty() || words.front().starts_with("#")) {
            continue;  // blank lines and comments, for scripts
        }
        if (words.front() == "quit" || words.front() == "exit") {
            break;
        }
        if (words.front() == "help") {
            session.Print(ShellHelp());
            continue;
        }
        ParsedLine parsed = ParseShellLine(words);
        if (!parsed.usage_error && parsed.request.command->kind != CommandKind::reader) {
            parsed.usage_error = UsageError(
                words.front(), words.front() + " is not available inside the shell", "help");
        }
        const int code = parsed.usage_error ? session.Print(std::move(*parsed.usage_error))
                                            : session.Run(parsed.request);
        worst = std::max(worst, code);
    }
    session.Close();
    return worst;
}

}  // namespace korvel::tool
