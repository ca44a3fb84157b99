#include "output.h"

#include <fcntl.h>
#include <unistd.h>

namespace korvel::tool {
namespace {

// Points file descriptor 1 at `target` (closing `target`); returns a stream on a copy of the
// original descriptor 1, or stdout itself when that cannot be arranged.
FILE* move_stdout_aside(int target) {
    if (target < 0) {
        return stdout;
    }
    const int original = dup(STDOUT_FILENO);
    FILE* stream = original < 0 ? nullptr : fdopen(original, "w");
    if (stream == nullptr || dup2(target, STDOUT_FILENO) < 0) {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        close(target);
        return stdout;
    }
    close(target);
    return stream;
}

std::string json_of_trace(const std::vector<TraceCall>& calls) {
    std::string array = "[";
    for (const TraceCall& call : calls) {
        if (array.size() > 1) {
            array += ',';
        }
        std::string args = "[";
        for (const int64_t arg : call.args) {
            if (args.size() > 1) {
                args += ',';
            }
            args += std::to_string(arg);
        }
        args += ']';
        JsonObject entry;
        entry.add_string("function", call.function)
            .add_raw("args", args)
            .add_number("result", call.result)
            .add_string("text", call.text);
        array += entry.text();
    }
    return array + "]";
}

}  // namespace

std::string error_line_of(const Result& failure) {
    return "error " + std::to_string(failure.status) + ": " + failure.error;
}

SilencedStderr::SilencedStderr() {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) {
        return;
    }
    saved_ = dup(STDERR_FILENO);
    if (saved_ >= 0) {
        dup2(null, STDERR_FILENO);
    }
    close(null);
}

SilencedStderr::~SilencedStderr() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}

Output::Output(Format format, bool show_log) : format_(format) {
    if (show_log && format == Format::human) {
        return;  // one stream for the library's lines and ours: true order for free
    }
    out_ = move_stdout_aside(show_log ? dup(STDERR_FILENO) : open("/dev/null", O_WRONLY));
}

Output::~Output() {
    std::fflush(stdout);
    std::fflush(out_);
}

void Output::emit(const Result& result) {
    if (format_ == Format::json) {
        emit_json(result);
    } else {
        emit_human(result);
    }
}

void Output::emit_human(const Result& result) {
    switch (result.kind) {
        case Result::Kind::success:
            for (const std::string& text : result.lines) {
                line(text);
            }
            break;
        case Result::Kind::failure:
            error_line(error_line_of(result));
            break;
        case Result::Kind::usage:
            error_line("korvel: " + result.problem);
            error_line("usage: " + usage_prefix_ + result.usage);
            break;
    }
    for (const TraceCall& call : result.trace) {
        line("sdk: " + call.text);
    }
}

void Output::emit_json(const Result& result) {
    JsonObject object;
    object.add_string("command", result.command);
    object.add_bool("ok", result.kind == Result::Kind::success);
    switch (result.kind) {
        case Result::Kind::success:
            object.merge(result.fields);
            break;
        case Result::Kind::failure:
            object.add_number("status", result.status).add_string("error", result.error);
            error_line(error_line_of(result));
            break;
        case Result::Kind::usage:
            object.add_string("error", result.problem)
                .add_string("usage", usage_prefix_ + result.usage);
            error_line("korvel: " + result.problem);
            error_line("usage: " + usage_prefix_ + result.usage);
            break;
    }
    if (result.traced) {
        object.add_raw("trace", json_of_trace(result.trace));
    }
    write_out(object.text() + "\n");
}

void Output::line(std::string_view text) {
    std::string whole = indent_;
    whole += text;
    whole += '\n';
    write_out(whole);
}

void Output::error_line(std::string_view text) {
    std::fflush(stdout);
    std::fflush(out_);
    std::string whole(text);
    whole += '\n';
    std::fputs(whole.c_str(), stderr);
    std::fflush(stderr);
}

void Output::prompt(std::string_view text) {
    std::fflush(stdout);
    std::fflush(out_);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void Output::write_out(std::string_view text) {
    std::fflush(stdout);  // the library's pending log lines come first
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

}  // namespace korvel::tool
