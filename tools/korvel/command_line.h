// The global options of korvel, and the one parser of command lines and shell lines, made from
// the command table and the option table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace korvel::tool {

struct Options {
    int open_attempts = 3;
    std::string field;    // --field FILE; empty when not given
    std::string library;  // --library PATH; empty when not given
    std::string record;   // --record FILE: the trace to write
    std::string replay;   // --replay FILE: the trace to answer from
    std::string sdk;      // --sdk PATH: with --record, the SDK to record; with probe, to probe
    bool log = false;
    bool trace = false;
    bool json = false;
    bool quiet = false;  // no progress line
    bool help = false;
    bool version = false;
};

// A global option: "--field FILE", or a flag when `value` is empty.
struct GlobalOption {
    std::string_view name;
    std::string_view value;
    std::string_view help;  // may hold several lines
    // Takes the option's value (empty for a flag) into `options`; returns what is wrong, or "".
    std::string (*take)(const GlobalOption& option, const std::string& value, Options& options);
};

const std::vector<GlobalOption>& GlobalOptionTable();

// What one line of words asks for: a request, or the usage error it deserves.
struct ParsedLine {
    Options options;  // the command line's global options (none in the shell)
    Request request;  // request.command is null when no command was named
    std::optional<Result> usage_error;
};

// The command line: global options may stand before or after the command; "--" ends the
// options.
ParsedLine ParseCommandLine(int argc, const char* const argv[]);

// One shell line, split into words: a command and its arguments, no global options.
ParsedLine ParseShellLine(const Words& words);

// The whole --help text.
std::string HelpText();

// "help TOPIC": the help of the command TOPIC and of those under it, usage lines starting
// "usage: " and `usage_prefix`; the whole help text for an empty topic.
std::string HelpFor(const std::string& topic, std::string_view usage_prefix);

// The one-line usage for a command line that could not be understood.
inline constexpr const char* SHORT_USAGE =
    "usage: korvel [OPTIONS] COMMAND [ARGS]  (korvel --help lists them)";

}  // namespace korvel::tool
