#!/usr/bin/env bash
# The end-to-end tests under valgrind's memcheck, on the ci build (brought up to date first, so
# that what runs is this checkout's): the host tests that load libKorvel.so as a host does, and
# the korvel tool driving it through every command on a field file. Any memory error, leak or
# exit status other than the one each run expects fails the stage.
# (The ci preset refuses to configure without every test's packages.)
# packages: valgrind cmake g++ make libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev pkg-config python3-pytest mono-mcs fpc dpkg-dev file
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"
build=build/ci
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$KORVEL_JOBS" --target korvel foundation_host_tests \
    tagops_host_tests
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Quiet memcheck writes only what it finds, each run into a file of its own.
memcheck=(valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect
    --error-exitcode=99 --log-file="$scratch/memcheck.%p")

# run COMMAND...: one program under memcheck, standard input from $input when set; it must
# exit with ${expect:-0}. A memory error, a leak or another exit status fails the stage with
# that run's output and report.
run() {
    echo "memcheck: $*"
    rm -f "$scratch"/memcheck.*
    local status=0 failed=0
    "${memcheck[@]}" "$@" <"${input:-/dev/null}" >"$scratch/output" 2>&1 || status=$?
    if [ "$status" -ne "${expect:-0}" ]; then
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
        echo "memcheck: $* failed with exit status $status (expected ${expect:-0})" >&2
        return 1
    fi
}

run "$build/bin/foundation_host_tests" --gtest_brief=1
run "$build/bin/tagops_host_tests" --gtest_brief=1

cp examples/field.txt "$scratch/field.txt"
signed=3074257BF719000000000002
unsigned=3074257BF719000000000001
# Each command with the exit status it must end with: korvel exits 1 for a failed command (a
# cleared tag is no longer signed; the last tag is not in the field).
for command in "0 version" "0 power" "0 power set 20" "0 survey --attempts 2" "0 check $signed" \
    "0 sign $unsigned" "0 check $unsigned" "0 write $unsigned 7" "0 clear $signed" \
    "1 check $signed" "1 sign 3074257BF7190000000000FF" "0 --json survey --attempts 1"; do
    read -ra words <<<"$command"
    expect=${words[0]} run "$build/bin/korvel" --field "$scratch/field.txt" "${words[@]:1}"
done
run "$build/bin/korvel" demo
printf 'version\nsurvey --attempts 1\nsign %s\ncheck %s\nquit\n' "$unsigned" "$unsigned" \
    >"$scratch/session"
input="$scratch/session" run "$build/bin/korvel" --field "$scratch/field.txt" shell
