#!/usr/bin/env bash
# The benchmarks keep compiling and running: korvel_bench built in the test stage's build and run
# once over the small fields with a tiny minimum time, its JSON turned into the README's table.
# The numbers of such a run mean nothing; the bench preset gives the real ones.
# packages: cmake g++ make libbenchmark-dev python3
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"

cmake --preset ci -DKORVEL_BUILD_BENCH=ON >/dev/null
cmake --build --preset ci -j "$KORVEL_JOBS" --target korvel_bench
results=build/ci/bench/ci-results.json
build/ci/bench/korvel_bench --benchmark_min_time=0.001 \
    --benchmark_filter='tags:(1|10|100)/|PeakHeap|FieldFileLoad' \
    --benchmark_out="$results" --benchmark_out_format=json
python3 bench/results_table.py "$results" >/dev/null
# Leave the build as the test stage made it.
cmake --preset ci -DKORVEL_BUILD_BENCH=OFF >/dev/null
