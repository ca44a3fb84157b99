// The command table: every command with its arguments, options, summary, argument checker and
// handler. The command line, the shell and the help text are all made from it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checked_input.h"
#include "reader.h"
#include "result.h"

namespace korvel::tool {

using Words = std::vector<std::string>;

// Reader commands run on an open reader; shell and demo are whole sessions that main runs;
// help explains the others without loading anything, document prints a completion script or
// the man page; quit ends the shell; trace shows a recorded trace without loading anything;
// probe checks the SDK itself, without the library.
enum class CommandKind { READER, SHELL, DEMO, HELP, DOCUMENT, QUIT, TRACE, PROBE };

// The words a command line gave one command, by the name of the argument or option they belong
// to ("ID", "--attempts"). What was not given is absent.
using Given = std::map<std::string, std::string, std::less<>>;

// A positional argument of one command: "ID".
struct CommandArgument {
    std::string_view name;
    std::string_view help;
    bool optional = false;
};

// An option of one command: "--attempts N".
struct CommandOption {
    std::string_view name;
    std::string_view value;  // as usage lines show it
    std::string_view help;
};

struct Request;

struct Command {
    // "power set" is the word "set" after "power": a command of its own in the table.
    std::string_view name;
    std::vector<CommandArgument> arguments;  // positional, in order
    std::vector<CommandOption> options;
    std::string_view summary;
    CommandKind kind;
    // Reads what was given into `request`; returns what is wrong, or "".
    std::string (*parse)(const Given& given, Request& request);
    // Runs the request on an open reader; null for shell and demo.
    Result (*run)(Reader& reader, const Request& request);

    // "write ID MARK", "survey [--attempts N]", "help [COMMAND]"
    std::string Usage() const;
    // Usage, summary, and what each argument and option means, for "help COMMAND".
    std::string Help() const;
};

// One command line, checked and ready to run.
struct Request {
    const Command* command = nullptr;
    std::string id;
    korvel_mark_t mark = 0;
    int number = 0;     // power set: dB; survey: attempts
    std::string topic;  // help: the command asked about, or empty; completion: the shell
    std::string file;   // trace show: the trace file; probe: the --pack folder
};

const std::vector<Command>& CommandTable();

// One row of a help text: "  LEFT" padded to the column where `right` starts; each further line
// of `right` starts at that column.
std::string HelpRow(std::string_view left, std::string_view right);

// The command of that name ("power set"), or null.
const Command* FindCommand(std::string_view name);

// The survey's attempts when --attempts is not given.
inline constexpr int DEFAULT_SURVEY_ATTEMPTS = 3;

// Runs a reader command's request.
Result RunRequest(Reader& reader, const Request& request);

// The ranges korvel takes. A power outside 10 to 30 dB is left to the library to refuse, as it
// does for every host; 0 attempts would survey or discover nothing.
inline constexpr NumberRange POWER_RANGE = {0, 255};
inline constexpr NumberRange ATTEMPTS_RANGE = {1, 100};

}  // namespace korvel::tool
