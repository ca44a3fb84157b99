#!/usr/bin/env bash
# The benchmarks keep compiling and running: korvel_bench built in the test stage's build and run
# once over the small fields with a tiny minimum time, every one of bench/ci_benchmarks.txt to its
# end, its JSON turned into the README's table.
# The numbers of such a run mean nothing; the bench preset gives the real ones.
# (The ci preset refuses to configure without every test's packages.)
# packages: cmake g++ make libbenchmark-dev python3 libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev pkg-config python3-pytest mono-mcs fpc dpkg-dev file
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"

# Leave the build as the test stage made it, also when a check fails.
trap 'cmake --preset ci -DKORVEL_BUILD_BENCH=OFF >/dev/null' EXIT
cmake --preset ci -DKORVEL_BUILD_BENCH=ON >/dev/null
cmake --build --preset ci -j "$KORVEL_JOBS" --target korvel_bench
results=build/ci/bench/ci-results.json
build/ci/bench/korvel_bench --benchmark_min_time=0.001 \
    --benchmark_filter='tags:(1|10|100)/|PeakHeap|FieldFileLoad' \
    --benchmark_out="$results" --benchmark_out_format=json
# Every benchmark of the list ran, to its end: one that stopped with SkipWithError, or that is
# missing (renamed, its arguments changed), would leave a table with holes that passes.
python3 bench/check_run.py "$results" bench/ci_benchmarks.txt
python3 bench/results_table.py "$results" >/dev/null
