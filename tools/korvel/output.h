// Where the tool's own lines, the library's log lines and error lines go, and in what order.
//
// The library prints its "** " progress lines with printf on standard output and never flushes.
// The tool writes its own lines to a private copy of the original standard output, which frees
// file descriptor 1 to be pointed elsewhere: at /dev/null to hide the log (the default), or at
// standard error with --log --json, so that JSON lines stay alone on standard output. With
// --log alone the tool writes through the library's own stdout stream, so both kinds of line
// come out in the order they were made.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "progress.h"
#include "result.h"

namespace korvel::tool {

enum class Format { HUMAN, JSON };

class Output {
  public:
    // With `progress`, the library's log is read through a pipe so that long work shows a
    // progress line on standard error (progress.h); the caller checks that it is a terminal.
    Output(Format format, bool show_log, bool progress = false);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();

    Format GetFormat() const { return format_; }
    // The progress line's keeper, or null when no progress is shown.
    Progress* GetProgress() { return progress_.get(); }

    // True once a line could not be written (a full disk, a closed pipe).
    bool Failed() const { return failed_ != nullptr; }
    // The exit code for `code` with what was written: a line that could not be written makes
    // it a failure, reported on standard error when that still works.
    int Outcome(int code);

    // Prints a result: lines (human) or one JSON object (json) on standard output; the error
    // line of a failure or usage error on standard error; then the trace, if any.
    void Emit(const Result& result);

    // A command refused before it ran (the library not loaded, a field file or trace refused):
    // `line` on standard error ("error: ..." or "korvel: ..."), and with JSON an object for
    // `command` on standard output as well, whose "error" is the line without its label, so
    // that a script reading JSON always gets one.
    void Refused(const std::string& command, const std::string& line);

    // One line of the tool's own text on standard output, indented like results.
    void Line(std::string_view text);
    // One line on standard error, after everything printed so far.
    void ErrorLine(std::string_view text);
    // The shell's prompt, on standard error like a POSIX shell's, without a line end.
    void Prompt(std::string_view text);

    // Result lines get this in front (the demo indents them under its explanations).
    void SetIndent(std::string indent) { indent_ = std::move(indent); }
    // Usage lines read "usage: PREFIX" and the command's usage ("korvel " outside the shell).
    void SetUsagePrefix(std::string prefix) { usage_prefix_ = std::move(prefix); }

  private:
    void WriteOut(std::string_view text);
    void Write(FILE* stream, std::string_view text, const char* name);
    void EmitHuman(const Result& result);
    void EmitJson(const Result& result);

    Format format_;
    FILE* out_ = stdout;
    std::unique_ptr<Progress> progress_;
    std::string indent_;
    std::string usage_prefix_ = "korvel ";
    const char* failed_ = nullptr;  // the stream that failed first
    int failed_errno_ = 0;
};

// Reports that `stream_name` could not be written, on standard error if it can; returns 1.
int FailedWrite(const char* stream_name, int error_number = errno);

// Points standard error at /dev/null for as long as it lives. The simulator prints a refused
// field file on standard error as it is loaded; korvel reports the same error itself.
class SilencedStderr {
  public:
    SilencedStderr();
    ~SilencedStderr();
    SilencedStderr(const SilencedStderr&) = delete;
    SilencedStderr& operator=(const SilencedStderr&) = delete;

  private:
    int saved_ = -1;
};

// A library text with its English meaning beside it: "TEXT (ENGLISH)".
std::string WithEnglish(const std::string& text, const std::string& english);

// The status's name for JSON's "status_name": null for an SDK status.
Json NameOrNull(int status);

// "error STATUS NAME: TEXT (ENGLISH)" for a failure.
std::string ErrorLineOf(const Result& failure);

}  // namespace korvel::tool
