/*
 * Writes command results, error lines and prompts while deciding where the library's own stdout
 * lines end up. The constructor picks the stream `out_` by moving descriptor 1 aside or leaving it
 * alone, and Emit then goes by format to lines or to one JSON object. Text for standard output
 * ends in WriteOut, text for standard error in ErrorLine or Prompt, and all three flush the
 * pending streams and settle the progress line before they write. Write remembers the first
 * failure, which Outcome turns into the exit code, so Outcome has to be called after the last
 * output.
 */
#include "output.h"

#include <cstring>

#include "library_texts.h"
#include "terminal.h"

namespace korvel::tool {
namespace {

// Points file descriptor 1 at `target` (closing `target`); returns a stream on a copy of the
// original descriptor 1, or stdout itself when that cannot be arranged.
FILE* MoveStdoutAside(int target) {
    // A negative target is a failed open or duplicate in the caller; descriptor 1 then stays as it
    // is.
    if (target < 0) {
        return stdout;
    }
    const int original = platform::Duplicate(platform::STANDARD_OUTPUT);
    FILE* stream = original < 0 ? nullptr : platform::WriteStream(original);
    // The copy of descriptor 1 has to exist before the redirect, or the original standard output
    // would be lost.
    if (stream == nullptr || !platform::Redirect(target, platform::STANDARD_OUTPUT)) {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        platform::Close(target);
        return stdout;
    }
    // Descriptor 1 now refers to the same open file. For a pipe, a second write end left open here
    // would keep the reader from seeing the end.
    platform::Close(target);
    return stream;
}

Json JsonOfTrace(const std::vector<TraceCall>& calls) {
    // An empty trace gives an empty array, not null.
    Json array = Json::array();
    for (const TraceCall& call : calls) {
        array.push_back({{"function", call.function},
                         {"args", call.args},
                         {"result", call.result},
                         {"text", call.text}});
    }
    return array;
}

}  // namespace

// An empty name from StatusNameOf becomes JSON null, so a script can tell a status without a name
// from a named one.
Json NameOrNull(int status) {
    const std::string name = StatusNameOf(status);
    return name.empty() ? Json(nullptr) : Json(name);
}

std::string WithEnglish(const std::string& text, const std::string& english) {
    // English that is empty or the same as the text is left out, so "A" with "A" gives "A", and
    // "A" with "B" gives "A (B)".
    return english.empty() || english == text ? text : text + " (" + english + ")";
}

std::string ErrorLineOf(const Result& failure) {
    return "error " + StatusLabel(failure.status) + ": " +
           WithEnglish(failure.error, failure.english);
}

SilencedStderr::SilencedStderr() {
    // Text still buffered belongs to the real standard error and has to leave before the
    // descriptor changes.
    std::fflush(stderr);
    const int null = platform::OpenNullDevice();
    if (null < 0) {
        return;
    }
    saved_ = platform::Duplicate(platform::STANDARD_ERROR);
    // Without a saved copy there would be no way back, so standard error is then left as it is.
    if (saved_ >= 0) {
        platform::Redirect(null, platform::STANDARD_ERROR);
    }
    platform::Close(null);
}

SilencedStderr::~SilencedStderr() {
    if (saved_ >= 0) {
        // What was buffered while silenced goes to the null device now; after the redirect it
        // would show up on the real stream.
        std::fflush(stderr);
        platform::Redirect(saved_, platform::STANDARD_ERROR);
        platform::Close(saved_);
    }
}

Output::Output(Format format, bool show_log, bool progress) : format_(format) {
    int ends[2] = {-1, -1};
    // When no pipe can be made, construction goes on below as if no progress had been asked for.
    if (progress && platform::MakePipe(ends)) {
        // So that each log line reaches the pipe as the library prints it.
        platform::LineBuffered(stdout);
        out_ = MoveStdoutAside(ends[1]);
        progress_ = std::make_unique<Progress>(ends[0], show_log ? out_ : nullptr);
        return;
    }
    if (show_log && format == Format::HUMAN) {
        return;  // one stream for the library's lines and ours: true order for free
    }
    // Reached with the log hidden, or with the log shown beside JSON. A failed open or duplicate
    // gives a negative target, and `out_` is then stdout itself.
    out_ = MoveStdoutAside(show_log ? platform::Duplicate(platform::STANDARD_ERROR)
                                    : platform::OpenNullDevice());
}

Output::~Output() {
    // Pending log lines have to enter the pipe while the progress reader still exists.
    std::fflush(stdout);
    if (progress_ != nullptr) {
        progress_.reset();
        // Nothing reads the pipe any more: what the library prints from now on goes nowhere.
        const int null = platform::OpenNullDevice();
        if (null >= 0) {
            platform::Redirect(null, platform::STANDARD_OUTPUT);
            platform::Close(null);
        }
    }
    std::fflush(out_);
}

void Output::Emit(const Result& result) {
    if (format_ == Format::JSON) {
        EmitJson(result);
    } else {
        EmitHuman(result);
    }
}

void Output::EmitHuman(const Result& result) {
    switch (result.kind) {
        case Result::Kind::SUCCESS:
            for (const std::string& text : result.lines) {
                Line(text);
            }
            break;
        case Result::Kind::FAILURE:
            ErrorLine(ErrorLineOf(result));
            break;
        case Result::Kind::USAGE:
            ErrorLine("korvel: " + result.problem);
            ErrorLine("usage: " + usage_prefix_ + result.usage);
            break;
    }
    // Trace lines follow the result or the error whatever the kind; an empty trace prints nothing,
    // whereas JSON shows it as an empty array when `traced` is set.
    for (const TraceCall& call : result.trace) {
        Line("sdk: " + call.text);
    }
}

void Output::EmitJson(const Result& result) {
    Json object = {{"command", result.command}, {"ok", result.kind == Result::Kind::SUCCESS}};
    switch (result.kind) {
        case Result::Kind::SUCCESS:
            object.update(result.fields);
            break;
        case Result::Kind::FAILURE:
            object["status"] = result.status;
            object["status_name"] = NameOrNull(result.status);
            object["error"] = result.error;
            // Falls back to the error text, so a failure has this field even without English.
            object["message_en"] = result.english.empty() ? result.error : result.english;
            ErrorLine(ErrorLineOf(result));
            break;
        case Result::Kind::USAGE:
            object["error"] = result.problem;
            object["usage"] = usage_prefix_ + result.usage;
            ErrorLine("korvel: " + result.problem);
            ErrorLine("usage: " + usage_prefix_ + result.usage);
            break;
    }
    if (result.traced) {
        object["trace"] = JsonOfTrace(result.trace);
    }
    WriteOut(JsonText(object) + "\n");
}

void Output::Refused(const std::string& command, const std::string& line) {
    ErrorLine(line);
    if (format_ != Format::JSON) {
        return;
    }
    std::string_view error = line;
    // One label at most is removed: "error: korvel: x" becomes "korvel: x".
    for (const std::string_view label : {"error: ", "korvel: "}) {
        if (error.starts_with(label)) {
            error.remove_prefix(label.size());
            break;
        }
    }
    WriteOut(JsonText({{"command", command}, {"ok", false}, {"error", error}}) + "\n");
}

void Output::Line(std::string_view text) {
    std::string whole = indent_;
    whole += text;
    whole += '\n';
    WriteOut(whole);
}

void Output::ErrorLine(std::string_view text) {
    // The flushes come before the write so that the error line appears after the output that led
    // up to it.
    std::fflush(stdout);
    if (progress_ != nullptr) {
        progress_->Settle();
    }
    std::fflush(out_);
    std::string whole(text);
    whole += '\n';
    Write(stderr, whole, "standard error");
}

void Output::Prompt(std::string_view text) {
    std::fflush(stdout);
    if (progress_ != nullptr) {
        progress_->Settle();
    }
    std::fflush(out_);
    Write(stderr, text, "standard error");
}

void Output::WriteOut(std::string_view text) {
    std::fflush(stdout);  // the library's pending log lines come first
    if (progress_ != nullptr) {
        progress_->Settle();
    }
    Write(out_, text, "standard output");
}

void Output::Write(FILE* stream, std::string_view text, const char* name) {
    // Cleared so that a failure that sets no errno is not reported with a stale value.
    errno = 0;
    const bool written = platform::WriteText(stream, text);
    // The first failure is kept, since later ones are often its consequences.
    if (!written && failed_ == nullptr) {
        failed_ = name;
        failed_errno_ = errno;
    }
}

int Output::Outcome(int code) {
    // Catches text still buffered in `out_`, whose failure no earlier write has seen.
    if (std::fflush(out_) != 0 && failed_ == nullptr) {
        failed_ = "standard output";
        failed_errno_ = errno;
    }
    if (failed_ == nullptr) {
        return code;
    }
    FailedWrite(failed_, failed_errno_);
    // A failure code passes through: 0 becomes 1, while 3 stays 3.
    return code == 0 ? 1 : code;
}

int FailedWrite(const char* stream_name, int error_number) {
    const std::string text = "korvel: cannot write to " + std::string(stream_name) + ": " +
                             std::strerror(error_number) + "\n";
    // Written directly and unchecked, as a failure on standard error has nowhere left to be
    // reported.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return 1;
}

}  // namespace korvel::tool
