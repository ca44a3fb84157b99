#!/usr/bin/env bash
# The end-to-end tests under valgrind's memcheck, on the build the test stage made: the host
# tests that load libKorvel.so as a host does, and the korvel tool driving it through every
# command on a field file. Any memory error or leak fails the stage.
# packages: valgrind cmake g++ make libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"
build=build/ci
if [ ! -x "$build/bin/korvel" ] || [ ! -x "$build/bin/tagops_host_tests" ]; then
    cmake --preset ci
    cmake --build --preset ci -j "$KORVEL_JOBS"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Quiet memcheck writes only what it finds, each run into a file of its own.
memcheck=(valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect
    --error-exitcode=99 --log-file="$scratch/memcheck.%p")

# run COMMAND...: one program under memcheck, standard input from $input when set. A memory
# error, a leak or an unexpected exit status fails the stage with that run's output and report.
run() {
    echo "memcheck: $*"
    rm -f "$scratch"/memcheck.*
    local status=0 failed=0
    "${memcheck[@]}" "$@" <"${input:-/dev/null}" >"$scratch/output" 2>&1 || status=$?
    # korvel exits 1 for a failed command, which some of these are.
    if [ "$status" -ne 0 ] && { [ "$status" -ne 1 ] || [[ "$1" != */korvel ]]; }; then
        failed=1
    fi
    for log in "$scratch"/memcheck.*; do
        if [ -s "$log" ]; then
            failed=1
        fi
    done
    if [ "$failed" -ne 0 ]; then
        cat "$scratch/output"
        for log in "$scratch"/memcheck.*; do
            if [ -s "$log" ]; then
                echo "--- memcheck report ($(basename "$log"))"
                cat "$log"
            fi
        done
        echo "memcheck: $* failed with exit status $status" >&2
        return 1
    fi
}

run "$build/bin/foundation_host_tests" --gtest_brief=1
run "$build/bin/tagops_host_tests" --gtest_brief=1

cp examples/field.txt "$scratch/field.txt"
signed=3074257BF719000000000002
unsigned=3074257BF719000000000001
for command in "version" "power" "power set 20" "survey --attempts 2" "check $signed" \
    "sign $unsigned" "check $unsigned" "write $unsigned 7" "clear $signed" "check $signed" \
    "sign 3074257BF7190000000000FF" "--json survey --attempts 1"; do
    read -ra words <<<"$command"
    run "$build/bin/korvel" --field "$scratch/field.txt" "${words[@]}"
done
run "$build/bin/korvel" demo
printf 'version\nsurvey --attempts 1\nsign %s\ncheck %s\nquit\n' "$unsigned" "$unsigned" \
    >"$scratch/session"
input="$scratch/session" run "$build/bin/korvel" --field "$scratch/field.txt" shell
