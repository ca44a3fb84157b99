#!/usr/bin/env bash
# The whole suite and the tool's demo once more, in one build (preset other-prefix) that does two
# things: it is built for another accepted prefix, which proves that nothing but the configured
# header spells the prefix, and with AddressSanitizer and UndefinedBehaviorSanitizer (-O1, to
# keep the build short), which stop at the first memory error, leak or undefined behaviour.
# packages: cmake g++ make libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev pkg-config python3-pytest mono-mcs fpc dpkg-dev file
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"
export UBSAN_OPTIONS=print_stacktrace=1
cmake --preset other-prefix
cmake --build --preset other-prefix -j "$KORVEL_JOBS"
# The sanitizers are in what was built, not only named: a misspelt option in the preset would
# build and pass without them. Each program and library calls into both runtimes.
for built in bin/libKorvel.so bin/libstapi.so bin/korvel bin/tagops_host_tests; do
    symbols=$(nm -D "build/other-prefix/$built")
    for runtime in __asan_init __ubsan_handle_; do
        if ! grep -q " $runtime" <<<"$symbols"; then
            echo "build/other-prefix/$built has no $runtime: not built with the sanitizers" >&2
            exit 1
        fi
    done
done
# install_record_replay runs an installed korvel that finds libKorvel.so through its RUNPATH
# alone; ASan's dlopen interceptor makes the lookup on behalf of libasan, whose RUNPATH that is
# not, so the test means nothing here. Stage 10 runs it.
ctest --preset other-prefix -j "$KORVEL_JOBS" -E '^(consumer_|install_record_replay$)'
# The consumer tests build hosts of their own, and run Python, without the sanitizers: they load
# the sanitized library only with its runtime preloaded, and Python's own allocations would read
# as leaks.
LD_PRELOAD="$(g++ -print-file-name=libasan.so)" ASAN_OPTIONS=detect_leaks=0 \
    ctest --preset other-prefix -j "$KORVEL_JOBS" -R '^consumer_'
build/other-prefix/bin/korvel demo >/dev/null
echo "korvel demo: passed with prefix $(sed -n 's/^KORVEL_ACCEPTED_PREFIX:STRING=//p' build/other-prefix/CMakeCache.txt)"
