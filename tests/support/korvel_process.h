// Runs the built korvel as a child process with pipes on all three standard streams.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

struct ToolRun {
    int exit_code = -1;  // -1 when the tool did not exit normally
    std::string out;
    std::string err;
    // The child's peak resident size (ru_maxrss). It counts from the test process's own peak:
    // the child starts as a copy of it, which its exec replaces.
    long peak_rss_kib = 0;
};

struct ToolCall {
    std::vector<std::string> args{};
    std::string input{};  // standard input, then end of input
    // Added to the child's environment after the inherited one (STAPI_SIM_FIELD and
    // KORVEL_LIBRARY removed, TZ=UTC so that sign dates do not depend on the machine).
    std::vector<std::pair<std::string, std::string>> environment{};
    std::string program = KORVEL_TOOL_PATH;  // another copy of korvel, when a test needs one
    std::string stdout_file{};               // standard output goes here instead (/dev/full)
    bool stderr_terminal = false;            // standard error is a terminal (a pseudo-terminal)
    std::vector<int> closed{};               // standard streams the tool starts with closed
};

ToolRun RunKorvel(const ToolCall& call);
inline ToolRun RunKorvel(std::vector<std::string> args) {
    ToolCall call;
    call.args = std::move(args);
    return RunKorvel(call);
}

// Splits text at '\n'; a final line end gives no empty last line.
std::vector<std::string> Lines(const std::string& text);

// For failed expectations: the whole run.
std::string Describe(const ToolRun& run);

}  // namespace korvel::test
