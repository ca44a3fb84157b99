// The command table: every command with its arguments, options, summary, argument checker and
// handler. The command line, the shell and the help text are all made from it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader.h"
#include "result.h"

namespace korvel::tool {

using Words = std::vector<std::string>;

// Reader commands run on an open reader; shell and demo are whole sessions that main runs.
enum class CommandKind { reader, shell, demo };

// The words a command line gave one command, by the name of the argument or option they belong
// to ("ID", "--attempts"). What was not given is absent.
using Given = std::map<std::string, std::string, std::less<>>;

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
    std::vector<std::string_view> arguments;  // positional, in order, as usage shows them
    std::vector<CommandOption> options;
    std::string_view summary;
    CommandKind kind;
    // Reads what was given into `request`; returns what is wrong, or "".
    std::string (*parse)(const Given& given, Request& request);
    // Runs the request on an open reader; null for shell and demo.
    Result (*run)(Reader& reader, const Request& request);

    // "write ID MARK", "survey [--attempts N]"
    std::string Usage() const;
};

// One command line, checked and ready to run.
struct Request {
    const Command* command = nullptr;
    std::string id;
    korvel_mark_t mark = 0;
    int number = 0;  // power set: dB; survey: attempts
};

const std::vector<Command>& CommandTable();

// The command of that name ("power set"), or null.
const Command* FindCommand(std::string_view name);

// The survey's attempts when --attempts is not given.
inline constexpr int kDefaultSurveyAttempts = 3;

// Runs a reader command's request.
Result RunRequest(Reader& reader, const Request& request);

// A whole decimal int, nothing around it.
std::optional<int> ParseInt(std::string_view text);

// The explanation for a failure the library left without an error text.
std::string SilentFailureText(int status);

}  // namespace korvel::tool
