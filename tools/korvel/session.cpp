#include "session.h"

namespace korvel::tool {

bool Session::open() {
    if (!reader_.open(open_attempts_)) {
        print(failure("open", reader_.last_error()));
        return false;
    }
    // OpenReader reports only that it found a reader; a refused Power1 from Korvel.ini stays
    // behind as the last status.
    const LibraryError after = reader_.last_error();
    if (after.status != KORVEL_STATUS_SUCCESS) {
        output_.error_line("warning " + std::to_string(after.status) + ": " + after.text +
                           " (left by OpenReader)");
    }
    return true;
}

Result Session::execute(const Request& request) {
    Result result = run_request(reader_, request);
    attach_trace(result);
    return result;
}

int Session::run(const Request& request) { return print(execute(request)); }

int Session::print(Result result) {
    if (!result.traced) {
        attach_trace(result);
    }
    output_.emit(result);
    return exit_code(result);
}

void Session::close() {
    reader_.close();
    if (trace_ != nullptr) {
        print(success("close"));
    }
}

void Session::attach_trace(Result& result) {
    if (trace_ != nullptr) {
        result.traced = true;
        result.trace = trace_->take();
    }
}

}  // namespace korvel::tool
