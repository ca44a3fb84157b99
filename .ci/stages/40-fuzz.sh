#!/usr/bin/env bash
# The libFuzzer targets of fuzz/, built with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
# first the inputs of past findings (fuzz/regressions), then each target for a bounded time from
# its committed seed corpus (fuzz/corpus). A finding, a fuzzer that exits other than cleanly, a
# missing corpus, a target that ran fewer inputs than a floor or reached no more coverage than
# its own floor fails the stage; a finding's input is left in build/fuzz/findings for a
# regression file.
# packages: cmake make clang-14 libclang-rt-14-dev
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"
seconds="${KORVEL_FUZZ_SECONDS:-16}"
# A target that starts and fuzzes runs hundreds of thousands of inputs in this time even on two
# cores; one that ran fewer was stopped by something other than its time.
min_runs="${KORVEL_FUZZ_MIN_RUNS:-1000}"
# Every target fuzz/CMakeLists.txt adds, with its coverage floor, from the build's list of them
# (read after the build is configured, below).
targets_list=build/fuzz/fuzz/fuzz_targets.txt
# The simulator keeps given-back objects on purpose (stale handles must stay harmless), which
# the per-input leak check takes for leaks; these targets check SDK objects themselves.
without_leak_check=(driver)

# -O1: a third of the build time of -O2 on two cores, and still fast enough to fuzz.
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DCMAKE_C_FLAGS="-O1" \
    -DKORVEL_BUILD_FUZZERS=ON -DKORVEL_SANITIZE=address,undefined -DKORVEL_WERROR=ON \
    -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_TOOLS=OFF -DKORVEL_INSTALL=OFF >/dev/null
declare -A floors
targets=()
while read -r target floor; do
    targets+=("${target#fuzz_}")
    floors[${target#fuzz_}]=$floor
done <"$targets_list"
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz/CMakeLists.txt adds no fuzz target" >&2
    exit 1
fi
# A call in the text that the configured build did not make (inside an if() that was false,
# say) would go unfuzzed: every korvel_add_fuzzer written, however indented or split over
# lines, is in the list. Comments are left out.
for written in $(sed 's/#.*//' fuzz/CMakeLists.txt | tr '\n' ' ' |
    grep -oE '\bkorvel_add_fuzzer\([[:space:]]*fuzz_[A-Za-z0-9_]+' | sed 's/.*fuzz_//'); do
    if [ -z "${floors[$written]:-}" ]; then
        echo "fuzz/CMakeLists.txt adds fuzz_$written, but the fuzz build has no such target" >&2
        exit 1
    fi
done
cmake --build build/fuzz -j "$KORVEL_JOBS" --target "${targets[@]/#/fuzz_}"

findings=build/fuzz/findings
rm -rf "$findings" && mkdir -p "$findings"
for target in "${targets[@]}"; do
    fuzzer=build/fuzz/bin/fuzz_"$target"
    corpus="fuzz/corpus/$target"
    if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
        echo "fuzz_$target has no seed corpus in $corpus" >&2
        exit 1
    fi
    if [ -d "fuzz/regressions/$target" ]; then
        "$fuzzer" -detect_leaks=0 fuzz/regressions/"$target"/* >/dev/null 2>&1 || {
            "$fuzzer" -detect_leaks=0 fuzz/regressions/"$target"/*
            exit 1
        }
    fi
    leaks=1
    for exempt in "${without_leak_check[@]}"; do
        [ "$target" = "$exempt" ] && leaks=0
    done
    # New inputs go to a scratch folder first, so the committed corpus stays as it is.
    scratch="build/fuzz/corpus-$target"
    log="build/fuzz/$target.log"
    mkdir -p "$scratch"
    status=0
    "$fuzzer" "$scratch" "$corpus" -max_total_time="$seconds" -detect_leaks="$leaks" \
        -rss_limit_mb=2048 -artifact_prefix="$findings/$target-" -print_final_stats=1 \
        >"$log" 2>&1 || status=$?
    grep -E "^(stat::number_of_executed_units|==|SUMMARY|artifact)|ERROR" "$log" || true
    if compgen -G "$findings/$target-*" >/dev/null; then
        echo "fuzz_$target found a failing input: $(ls "$findings/$target-"*)" >&2
        exit 1
    fi
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log"
        echo "fuzz_$target exited with status $status" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if [ -z "$runs" ] || [ "$runs" -lt "$min_runs" ]; then
        tail -n 40 "$log"
        echo "fuzz_$target ran ${runs:-no} inputs, fewer than $min_runs" >&2
        exit 1
    fi
    # The code the inputs reached: a harness that returns at once, or fuzzes the wrong thing,
    # runs as many inputs as any but reaches next to nothing.
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | tr -dc '0-9')
    if [ -z "$coverage" ] || [ "$coverage" -le "${floors[$target]}" ]; then
        tail -n 40 "$log"
        echo "fuzz_$target reached coverage ${coverage:-none}, not above its floor" \
            "${floors[$target]} (fuzz/CMakeLists.txt)" >&2
        exit 1
    fi
    echo "fuzz_$target: $runs inputs in $seconds s, coverage $coverage (floor ${floors[$target]})"
done
