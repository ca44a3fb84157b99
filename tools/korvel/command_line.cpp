#include "command_line.h"

#include <string_view>

#include "commands.h"

namespace korvel::tool {
namespace {

// "--name VALUE" or "--name=VALUE": true when `word` is the option; then `value` holds its
// value, or `problem` says it is missing.
bool TakeValued(std::string_view name, std::string_view word, int& index, int argc,
                const char* const argv[], std::string& value, std::string& problem) {
    if (word == name) {
        if (index + 1 >= argc) {
            problem = std::string(name) + " needs a value";
            return true;
        }
        value = argv[++index];
        return true;
    }
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
        value = std::string(word.substr(name.size() + 1));
        return true;
    }
    return false;
}

}  // namespace

ParsedOptions ParseCommandLine(int argc, const char* const argv[]) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool options_ended = false;
    for (int index = 1; index < argc && parsed.problem.empty(); ++index) {
        const std::string_view word = argv[index];
        if (options_ended || !word.starts_with("-") || word == "-") {
            options.command.emplace_back(word);
            continue;
        }
        std::string value;
        if (word == "--") {
            options_ended = true;
        } else if (word == "--log") {
            options.log = true;
        } else if (word == "--trace") {
            options.trace = true;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (TakeValued("--open-attempts", word, index, argc, argv, value, parsed.problem)) {
            if (parsed.problem.empty()) {
                const std::optional<int> attempts = ParseInt(value);
                if (!attempts) {
                    parsed.problem = "--open-attempts needs a whole number";
                } else {
                    options.open_attempts = *attempts;
                }
            }
        } else if (TakeValued("--field", word, index, argc, argv, options.field, parsed.problem)) {
            if (parsed.problem.empty() && options.field.empty()) {
                parsed.problem = "--field needs a file name";
            }
        } else if (TakeValued("--library", word, index, argc, argv, options.library,
                              parsed.problem)) {
            if (parsed.problem.empty() && options.library.empty()) {
                parsed.problem = "--library needs a path";
            }
        } else if (!options.command.empty()) {
            options.command.emplace_back(word);  // the command's own option
        } else {
            parsed.problem = "unknown option " + std::string(word);
        }
    }
    return parsed;
}

std::string HelpText() {
    std::string text =
        "usage: korvel [OPTIONS] COMMAND [ARGS]\n"
        "\n"
        "Signs and checks RFID tags through libKorvel, loaded at run time like any host.\n"
        "Each command opens the reader, runs, and closes it again.\n"
        "\n"
        "Commands:\n";
    for (const Command& command : CommandTable()) {
        std::string usage = "  " + command.Usage();
        usage.resize(26, ' ');
        text += usage + std::string(command.summary) + "\n";
    }
    text +=
        "\n"
        "Options:\n"
        "  --open-attempts N       reader discovery attempts (default 3)\n"
        "  --field FILE            the simulator's field file, read and written back\n"
        "                          (default: the simulator's built-in field, in memory)\n"
        "  --library PATH          the library to load (default: $KORVEL_LIBRARY, else\n"
        "                          libKorvel next to korvel, else the system's search path)\n"
        "  --log                   show the library's own \"** \" progress lines\n"
        "  --trace                 after each command, the SDK calls the simulator saw\n"
        "  --json                  one JSON object per result, for scripts\n"
        "  --help, --version       this text; the tool's version\n"
        "\n"
        "Tag IDs are the hexadecimal ID texts that survey lists.\n"
        "Exit status: 0 success; 1 failure (\"error STATUS: TEXT\" on standard error);\n"
        "2 usage error.\n";
    return text;
}

}  // namespace korvel::tool
