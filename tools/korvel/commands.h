// The command table: every command with its usage, summary, argument parser and handler,
// shared by the command line, the shell and the help text.
#pragma once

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

struct Request;

struct Command {
    std::string_view name;
    std::string_view arguments;  // as shown in usage lines: "ID MARK"
    std::string_view summary;
    CommandKind kind;
    // Reads the words after the name into `request`; returns what is wrong, or "".
    std::string (*parse)(const Words& arguments, Request& request);
    // Runs the request on an open reader; null for shell and demo.
    Result (*run)(Reader& reader, const Request& request);

    std::string Usage() const;
};

// One command line, checked and ready to run.
struct Request {
    const Command* command = nullptr;
    std::string id;
    korvel_mark_t mark = 0;
    bool set_power = false;  // power: "set DB" was given
    int number = 0;          // power set: dB; survey: attempts
};

const std::vector<Command>& CommandTable();

// The survey's attempts when --attempts is not given.
inline constexpr int kDefaultSurveyAttempts = 3;

// Finds the command that `words` name and reads its arguments. Gives the request, or the
// usage error that the line deserves.
struct ParsedCommand {
    Request request;
    std::optional<Result> usage_error;
};
ParsedCommand ParseCommand(const Words& words);

// Runs a reader command's request.
Result RunRequest(Reader& reader, const Request& request);

// A whole decimal int, nothing around it.
std::optional<int> ParseInt(std::string_view text);

// The explanation for a failure the library left without an error text.
std::string SilentFailureText(int status);

}  // namespace korvel::tool
