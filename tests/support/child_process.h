// Runs a program as a child process, the one way the tests do: its standard input fed, its
// standard output and error captured (or sent to a file), its exit status collected, and a time
// limit past which it is killed, so that a child that hangs fails its test with what it printed.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

struct ChildCall {
    std::string program;              // a path, or a name looked up along PATH
    std::vector<std::string> args{};  // after the program's own name
    std::string input{};              // standard input, then end of input
    // The child's environment: the test's own without the variables named in `unset` or set in
    // `environment`, then those of `environment`.
    std::vector<std::string> unset{};
    std::vector<std::pair<std::string, std::string>> environment{};
    std::string stdout_file{};     // standard output goes to this existing file (/dev/full, say)
    std::string stderr_file{};     // the same for standard error
    bool stderr_terminal = false;  // standard error is a pseudo-terminal, read as if captured
    std::vector<int> closed{};     // standard streams the child starts with closed
    // Killed past this: under each test's own limit, so the failure shows what the child did.
    std::chrono::seconds timeout{45};
};

struct ChildRun {
    int exit_code = -1;  // -1 when the child did not exit normally (a signal, the time limit)
    bool timed_out = false;
    std::string out;
    std::string err;
    // The child's peak resident size (ru_maxrss; 0 on Windows). It counts from the test
    // process's own peak: the child starts as a copy of it, which its exec replaces.
    long peak_rss_kib = 0;
};

// A started child. One not waited for is killed and waited for when the object goes.
class Child {
  public:
    // Throws std::runtime_error when the program cannot be started.
    explicit Child(const ChildCall& call);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Kills the child at once; Wait still collects what it wrote before.
    void Kill();
    // Feeds the input, collects both outputs to their end and waits for the exit; kills the
    // child when the call's time limit passes first. Once only.
    ChildRun Wait();

  private:
    struct Running;
    std::unique_ptr<Running> running_;
};

inline ChildRun RunChild(const ChildCall& call) { return Child(call).Wait(); }

// For failed expectations: the whole run.
std::string Describe(const ChildRun& run);

}  // namespace korvel::test
