#!/usr/bin/env bash
# The end-to-end tests under valgrind's memcheck, on the build the test stage made: the host
# tests that load libKorvel.so as a host does, and the korvel tool driving it through every
# command on a field file. Any memory error or leak fails the stage.
# packages: valgrind cmake g++ make libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev
set -euo pipefail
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

run() {
    echo "memcheck: $*"
    local status=0
    "${memcheck[@]}" "$@" >"$scratch/output" 2>&1 || status=$?
    # korvel exits 1 for a failed command, which some of these are.
    if [ "$status" -ne 0 ] && { [ "$status" -ne 1 ] || [[ "$1" != */korvel ]]; }; then
        cat "$scratch/output"
        echo "exit status $status"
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
echo "memcheck: korvel shell"
"${memcheck[@]}" "$build/bin/korvel" --field "$scratch/field.txt" shell <"$scratch/session" \
    >/dev/null

found=0
for log in "$scratch"/memcheck.*; do
    if [ -s "$log" ]; then
        cat "$log"
        found=1
    fi
done
exit "$found"
