// A progress line on a terminal while the library works for long: reader discovery and surveys.
//
// The library tells how far it is only in its "** " log lines on standard output. While a
// progress line may be shown, standard output is a pipe that a thread of korvel reads: it passes
// each log line on (to korvel's own output with --log, nowhere without), follows the attempts and
// the tags seen, and after a second of work draws "attempt k of n, tags so far" on standard
// error, cleared when the work is done. korvel turns it on only when standard error is a
// terminal, without --json and without --quiet.
#pragma once

#include <cstdio>
#include <memory>

namespace korvel::tool {

class Progress {
  public:
    // Takes the read end of the pipe that standard output now points at. Log lines go to `log`
    // (flushed there one by one), or nowhere when it is null.
    Progress(int pipe_read, FILE* log);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Work that may take long starts: OpenReader with `attempts`, or ReadTags with `attempts`.
    void BeginOpen(int attempts);
    void BeginSurvey(int attempts);
    // The work is over: the line, if shown, is cleared.
    void End();

    // Before korvel prints anything: every log line written so far has been passed on, and no
    // progress line is left on the terminal.
    void Settle();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace korvel::tool
