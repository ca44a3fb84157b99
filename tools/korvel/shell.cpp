#include "shell.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace korvel::tool {
namespace {

Words split_words(const std::string& line) {
    std::istringstream stream(line);
    Words words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

Result shell_help() {
    Result result = success("help");
    std::string usages = "[";
    for (const Command& command : command_table()) {
        if (command.kind != CommandKind::reader) {
            continue;
        }
        std::string line = command.usage();
        line.resize(24, ' ');
        result.lines.push_back(line + std::string(command.summary));
        usages += (usages.size() > 1 ? "," : "") + json_string(command.usage());
    }
    result.lines.push_back("help                    this list");
    result.lines.push_back("quit                    close the reader and leave");
    result.fields.add_raw("commands", usages + "]");
    return result;
}

}  // namespace

int run_shell(Session& session, std::istream& input, bool interactive) {
    Output& output = session.output();
    output.set_usage_prefix("");
    if (!session.open()) {
        return 1;
    }
    int worst = 0;
    std::string line;
    while (true) {
        if (interactive) {
            output.prompt("korvel> ");
        }
        if (!std::getline(input, line)) {
            if (interactive) {
                output.prompt("\n");  // leave the terminal on a fresh line
            }
            break;
        }
        const Words words = split_words(line);
        if (words.empty() || words.front().starts_with("#")) {
            continue;  // blank lines and comments, for scripts
        }
        if (words.front() == "quit" || words.front() == "exit") {
            break;
        }
        if (words.front() == "help") {
            session.print(shell_help());
            continue;
        }
        ParsedCommand parsed = parse_command(words);
        if (!parsed.usage_error && parsed.request.command->kind != CommandKind::reader) {
            parsed.usage_error = usage_error(
                words.front(), words.front() + " is not available inside the shell", "help");
        }
        const int code = parsed.usage_error ? session.print(std::move(*parsed.usage_error))
                                            : session.run(parsed.request);
        worst = std::max(worst, code);
    }
    session.close();
    return worst;
}

}  // namespace korvel::tool
