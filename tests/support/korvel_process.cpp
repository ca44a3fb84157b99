/*
 * Turns a tool test's call into the description of a child process, and splits text into lines for
 * comparison.
 */
#include "korvel_process.h"

namespace korvel::test {

ChildCall KorvelChild(const ToolCall& call) {
    ChildCall child;
    child.program = call.program;
    child.args = call.args;
    child.input = call.input;
    // Keeps the machine's own settings out of the tests; a call that wants either variable passes
    // it in its environment.
    child.unset = {"STAPI_SIM_FIELD", "KORVEL_LIBRARY"};
    child.environment = {{"TZ", "UTC"}};
    child.environment.insert(child.environment.end(), call.environment.begin(),
                             call.environment.end());
    child.stdout_file = call.stdout_file;
    child.stderr_file = call.stderr_file;
    child.stderr_terminal = call.stderr_terminal;
    child.closed = call.closed;
    return child;
}

// Text "a", two line ends and "b" give three lines, the middle one empty; empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace korvel::test
