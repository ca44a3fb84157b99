#!/usr/bin/env bash
# The whole suite and the tool's demo once more, built for another accepted prefix: proves that
# nothing but the configured header spells the prefix. One build (preset other-prefix), so that
# further checks of the same build can join it here.
# packages: cmake g++ make libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev
set -euo pipefail
cmake --preset other-prefix
cmake --build --preset other-prefix -j "$KORVEL_JOBS"
ctest --preset other-prefix -j "$KORVEL_JOBS"
build/other-prefix/bin/korvel demo >/dev/null
echo "korvel demo: passed with prefix $(sed -n 's/^KORVEL_ACCEPTED_PREFIX:STRING=//p' build/other-prefix/CMakeCache.txt)"
