/*
 * Turns a finished run into text for failure messages: its ending, then both captured outputs.
 */
#include "child_process.h"

namespace korvel::test {

std::string Describe(const ChildRun& run) {
    const std::string ending =
        run.timed_out ? "killed at its time limit" : "exit " + std::to_string(run.exit_code);
    return ending + "\n--- stdout:\n" + run.out + "--- stderr:\n" + run.err;
}

}  // namespace korvel::test
