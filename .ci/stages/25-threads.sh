#!/usr/bin/env bash
# The thread tests under ThreadSanitizer (clang-14, -fsanitize=thread): calls from many threads
# through every export at once, and on the simulator's SDK directly. Without the call lock such
# a run may still pass by luck, its results whole; ThreadSanitizer reports the unguarded access
# itself, every time. Only the two test programs that hold those tests are built.
# packages: cmake make clang-14 libclang-rt-14-dev libgtest-dev libgmock-dev
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"
build=build/tsan
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_C_FLAGS="-O1 -g" -DKORVEL_SANITIZE=thread \
    -DKORVEL_WERROR=ON -DKORVEL_REQUIRE_TESTS=ON -DKORVEL_BUILD_TOOLS=OFF -DKORVEL_INSTALL=OFF \
    >/dev/null
cmake --build "$build" -j "$KORVEL_JOBS" --target reliability_tests sim_tests
# The sanitizer is in the build, not only asked for: a misspelt option would test nothing.
for program in reliability_tests sim_tests; do
    if ! grep -q " __tsan_init$" <<<"$(nm "$build/bin/$program")"; then
        echo "$build/bin/$program is not built with ThreadSanitizer" >&2
        exit 1
    fi
done
# A report fails the test program, and the stage, at once.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
# run_tests PROGRAM FILTER: the tests of PROGRAM that FILTER names, of which there must be some.
run_tests() {
    local output="$build/$1.out" status=0
    # The library's log lines would bury a report: the output is shown when the run fails.
    "$build/bin/$1" --gtest_brief=1 --gtest_filter="$2" >"$output" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! grep -q "^\[  PASSED  \] [1-9]" "$output"; then
        grep -v "^\*\* " "$output" | tail -n 80
        echo "$1 --gtest_filter='$2': exit status $status, or no test ran" >&2
        exit 1
    fi
    grep "^\[  PASSED  \]" "$output" | sed "s/^/$1: /"
}
run_tests reliability_tests 'OverlappingCallsTest.*'
run_tests sim_tests 'ThreadsTest.*'
