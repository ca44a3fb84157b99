// The one child-process runner every suite uses: what it hands the child and what it brings
// back, its time limit, and a program it cannot start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "child_process.h"

namespace korvel::test {
namespace {

ChildCall Shell(const std::string& script) {
    ChildCall call;
    call.program = "/bin/sh";
    call.args = {"-c", script};
    return call;
}

TEST(ChildProcess, KeepsBothOutputsApartAndTheExitStatus) {
    const ChildRun run = RunChild(Shell("printf out; printf err >&2; exit 3"));
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, "out");
    EXPECT_EQ(run.err, "err");
    EXPECT_FALSE(run.timed_out);
}

// More than a pipe holds, both ways at once: nothing blocks.
TEST(ChildProcess, FeedsLongInputWhileDrainingLongOutput) {
    // `cat` writes while it still reads, so feeding all 1,048,579 bytes before reading any back
    // would deadlock. The closing "end" shows that the tail arrives too.
    ChildCall call = Shell("cat");
    call.input = std::string(1 << 20, 'x') + "end";
    const ChildRun run = RunChild(call);
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.out, call.input);
}

TEST(ChildProcess, UnsetsAndSetsVariablesOverTheInheritedOnes) {
    setenv("KORVEL_CHILD_GONE", "inherited", 1);
    setenv("KORVEL_CHILD_KEPT", "inherited", 1);
    setenv("KORVEL_CHILD_SET", "inherited", 1);
    // `${NAME-none}` prints "none" just when the variable is unset, not when it is empty. The grep
    // count of 1 shows that the inherited entry was replaced, not joined by a second one.
    ChildCall call = Shell(
        "echo \"${KORVEL_CHILD_GONE-none} $KORVEL_CHILD_KEPT $KORVEL_CHILD_SET\"; "
        "env | grep -c '^KORVEL_CHILD_SET='");
    call.unset = {"KORVEL_CHILD_GONE"};
    call.environment = {{"KORVEL_CHILD_SET", "given"}};
    const ChildRun run = RunChild(call);
    unsetenv("KORVEL_CHILD_GONE");
    unsetenv("KORVEL_CHILD_KEPT");
    unsetenv("KORVEL_CHILD_SET");
    EXPECT_EQ(run.out, "none inherited given\n1\n") << Describe(run);
}

TEST(ChildProcess, KillsAChildPastItsTimeLimit) {
    // With `exec`, sleep takes over the shell's process, so the kill reaches the one process that
    // holds the output pipes. Otherwise a surviving sleep would keep them open.
    ChildCall call = Shell("printf started; exec sleep 60");
    call.timeout = std::chrono::seconds(1);
    const ChildRun run = RunChild(call);
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.exit_code, -1);
    EXPECT_EQ(run.out, "started");
    EXPECT_TRUE(Describe(run).starts_with("killed at its time limit\n")) << Describe(run);
}

TEST(ChildProcess, AKilledChildIsWaitedFor) {
    Child child(Shell("exec sleep 60"));
    // The kill closes the child's outputs, so Wait ends by reaching their end well within the
    // default limit. That is why the exit code is -1 while `timed_out` stays false.
    child.Kill();
    const ChildRun run = child.Wait();
    EXPECT_EQ(run.exit_code, -1);
    EXPECT_FALSE(run.timed_out);
}

TEST(ChildProcess, AProgramThatCannotStartThrows) {
    ChildCall call;
    call.program = "/nonexistent/korvel-child";
    EXPECT_THROW(RunChild(call), std::runtime_error);
}

}  // namespace
}  // namespace korvel::test
