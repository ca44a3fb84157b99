/*
 * Builds a Result of each kind, filling the fields that kind uses and leaving the rest at their
 * defaults, and maps the kind to an exit code.
 */
#include "result.h"

namespace korvel::tool {

// The kind stays at its default, SUCCESS; the caller adds lines and fields afterwards.
Result Success(std::string command) {
    Result result;
    result.command = std::move(command);
    return result;
}

Result Failure(std::string command, const LibraryError& error) {
    Result result;
    result.command = std::move(command);
    result.kind = Result::Kind::FAILURE;
    result.status = error.status;
    result.error = error.text;
    result.english = error.english;
    return result;
}

Result UsageError(std::string command, std::string problem, std::string usage) {
    Result result;
    result.command = std::move(command);
    result.kind = Result::Kind::USAGE;
    result.problem = std::move(problem);
    result.usage = std::move(usage);
    return result;
}

int ExitCode(const Result& result) {
    switch (result.kind) {
        case Result::Kind::SUCCESS:
            return 0;
        case Result::Kind::FAILURE:
            return 1;
        case Result::Kind::USAGE:
            return 2;
    }
    // Reached when kind holds a value outside the enumerators; it counts as a failure.
    return 1;
}

}  // namespace korvel::tool
