#!/usr/bin/env bash
# The libFuzzer targets of fuzz/, built with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
# first the inputs of past findings (fuzz/regressions), then each target for a bounded time from
# its committed seed corpus (fuzz/corpus). Any finding fails the stage; its input is left in
# build/fuzz/findings for a regression file.
# packages: cmake make clang-14 libclang-rt-14-dev
set -euo pipefail
seconds="${KORVEL_FUZZ_SECONDS:-16}"
targets=(settings field driver)

# -O1: a third of the build time of -O2 on two cores, and still fast enough to fuzz.
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DCMAKE_C_FLAGS="-O1" \
    -DKORVEL_BUILD_FUZZERS=ON -DKORVEL_SANITIZE=address,undefined -DKORVEL_WERROR=ON \
    -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_TOOLS=OFF -DKORVEL_INSTALL=OFF >/dev/null
cmake --build build/fuzz -j "$KORVEL_JOBS" --target "${targets[@]/#/fuzz_}"

findings=build/fuzz/findings
rm -rf "$findings" && mkdir -p "$findings"
for target in "${targets[@]}"; do
    if [ -d "fuzz/regressions/$target" ]; then
        build/fuzz/bin/fuzz_"$target" -detect_leaks=0 fuzz/regressions/"$target"/* >/dev/null 2>&1 || {
            build/fuzz/bin/fuzz_"$target" -detect_leaks=0 fuzz/regressions/"$target"/*
            exit 1
        }
    fi
    # The simulator keeps given-back objects on purpose (stale handles must stay harmless), which
    # the per-input leak check takes for leaks; the driver checks SDK objects itself.
    leaks=1
    [ "$target" = driver ] && leaks=0
    # New inputs go to a scratch folder first, so the committed corpus stays as it is.
    scratch="build/fuzz/corpus-$target"
    mkdir -p "$scratch"
    build/fuzz/bin/fuzz_"$target" "$scratch" "fuzz/corpus/$target" -max_total_time="$seconds" \
        -detect_leaks="$leaks" \
        -rss_limit_mb=2048 -artifact_prefix="$findings/$target-" -print_final_stats=1 \
        2>&1 | grep -E "^(stat::number_of_executed_units|==|SUMMARY|artifact)|ERROR" || true
    if compgen -G "$findings/$target-*" >/dev/null; then
        echo "fuzz_$target found a failing input: $(ls "$findings/$target-"*)"
        exit 1
    fi
done
