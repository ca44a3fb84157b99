#include "result.h"

namespace korvel::tool {

Result Success(std::string command) {
    Result result;
    result.command = std::move(command);
    return result;
}

Result Failure(std::string command, const LibraryError& error) {
    Result result;
    result.command = std::move(command);
    result.kind = Result::Kind::failure;
    result.status = error.status;
    result.error = error.text;
    result.english = error.english;
    return result;
}

Result UsageError(std::string command, std::string problem, std::string usage) {
    Result result;
    result.command = std::move(command);
    result.kind = Result::Kind::usage;
    result.problem = std::move(problem);
    result.usage = std::move(usage);
    return result;
}

int ExitCode(const Result& result) {
    switch (result.kind) {
        case Result::Kind::success:
            return 0;
        case Result::Kind::failure:
            return 1;
        case Result::Kind::usage:
            return 2;
    }
    return 1;
}

}  // namespace korvel::tool
