// The global options of korvel and the words of its command.
#pragma once

#include <string>
#include <vector>

namespace korvel::tool {

struct Options {
    int open_attempts = 3;
    std::string field;    // --field FILE; empty when not given
    std::string library;  // --library PATH; empty when not given
    bool log = false;
    bool trace = false;
    bool json = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> command;  // the command's name and its arguments
};

struct ParsedOptions {
    Options options;
    std::string problem;  // empty when the command line is well formed
};

// Global options may stand before or after the command. Before the command an unknown
// "--" word is an error; after it, it belongs to the command (survey --attempts N). "--" ends
// the options.
ParsedOptions ParseCommandLine(int argc, const char* const argv[]);

// The whole --help text, commands taken from the command table.
std::string HelpText();

// The one-line usage for a command line that could not be understood.
inline constexpr const char* kShortUsage =
    "usage: korvel [OPTIONS] COMMAND [ARGS]  (korvel --help lists them)";

}  // namespace korvel::tool
