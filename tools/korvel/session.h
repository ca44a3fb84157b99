// One open reader and the commands run on it, each result printed with its trace.
#pragma once

#include "commands.h"
#include "output.h"
#include "reader.h"
#include "trace.h"

namespace korvel::tool {

class Session {
  public:
    // `trace` is null without --trace.
    Session(Reader& reader, Output& output, Trace* trace, int open_attempts)
        : reader_(reader), output_(output), trace_(trace), open_attempts_(open_attempts) {}

    int OpenAttempts() const { return open_attempts_; }
    Output& GetOutput() { return output_; }

    // Opens the reader. When none is found, prints the failure as the result of "open" and
    // returns false. The calls of a successful open are traced with the first command.
    bool Open();

    // Runs a reader command and returns its result with the trace attached, unprinted.
    Result Execute(const Request& request);

    // Runs a reader command, prints its result and returns its exit code.
    int Run(const Request& request);

    // Prints a result made elsewhere (a usage error in the shell), trace attached.
    int Print(Result result);

    // Closes the reader; with --trace prints the calls that closing made.
    void Close();

  private:
    void AttachTrace(Result& result);

    Reader& reader_;
    Output& output_;
    Trace* trace_;
    int open_attempts_;
};

}  // namespace korvel::tool
