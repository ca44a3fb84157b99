// Runs the built korvel as a child process with pipes on all three standard streams, in the
// environment every tool test gives it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace korvel::test {

using ToolRun = ChildRun;

struct ToolCall {
    std::vector<std::string> args{};
    std::string input{};  // standard input, then end of input
    // Added to the child's environment after the inherited one (STAPI_SIM_FIELD and
    // KORVEL_LIBRARY removed, TZ=UTC so that sign dates do not depend on the machine).
    std::vector<std::pair<std::string, std::string>> environment{};
    std::string program = KORVEL_TOOL_PATH;  // another copy of korvel, when a test needs one
    std::string stdout_file{};               // standard output goes here instead (/dev/full)
    std::string stderr_file{};               // the same for standard error
    bool stderr_terminal = false;            // standard error is a terminal (a pseudo-terminal)
    std::vector<int> closed{};               // standard streams the tool starts with closed
};

// The child process korvel runs as.
ChildCall KorvelChild(const ToolCall& call);

inline ToolRun RunKorvel(const ToolCall& call) { return RunChild(KorvelChild(call)); }
inline ToolRun RunKorvel(std::vector<std::string> args) {
    ToolCall call;
    call.args = std::move(args);
    return RunKorvel(call);
}

// Splits text at '\n'; a final line end gives no empty last line.
std::vector<std::string> Lines(const std::string& text);

}  // namespace korvel::test
