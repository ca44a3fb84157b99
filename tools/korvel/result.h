// What one command did, in a form that prints both for people and as one JSON object.
#pragma once

#include <string>
#include <vector>

#include "json.h"
#include "reader.h"
#include "tag_texts.h"
#include "trace.h"

namespace korvel::tool {

struct Result {
    enum class Kind { SUCCESS, FAILURE, USAGE };

    std::string command;  // as named in the command table: "check", "power set", ...
    Kind kind = Kind::SUCCESS;

    // Success: the lines a person reads, and the same facts as JSON members.
    std::vector<std::string> lines;
    Json fields = Json::object();
    // A survey's tags, for callers that act on them (the demo picks a tag from them).
    std::vector<TagDate> tags;
    // The power the reader holds after power or power set, in dB (the demo compares them).
    int power_db = 0;

    // Failure: the library's status and its error text in UTF-8.
    int status = 1;
    std::string error;
    std::string english;  // the error's meaning, when it is a text of the library's

    // Usage error: what is wrong with the command line, and the command's usage.
    std::string problem;
    std::string usage;

    // With --trace: the SDK calls made since the previous result.
    bool traced = false;
    std::vector<TraceCall> trace;
};

Result Success(std::string command);
Result Failure(std::string command, const LibraryError& error);
Result UsageError(std::string command, std::string problem, std::string usage);

// 0 for success, 1 for a failure, 2 for a usage error.
int ExitCode(const Result& result);

}  // namespace korvel::tool
