#!/usr/bin/env bash
# The README's test command, with warnings as errors. The tests get a temporary folder of their
# own, which must be empty again when they end: a test leaves nothing behind.
# packages: cmake g++ make libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev pkg-config python3-pytest mono-mcs fpc dpkg-dev file
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"
cmake --preset ci
cmake --build --preset ci -j "$KORVEL_JOBS"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
TMPDIR="$scratch" ctest --preset ci -j "$KORVEL_JOBS"
if [ -n "$(ls -A "$scratch")" ]; then
    find "$scratch" | sed "s|^$scratch|\$TMPDIR|"
    echo "the tests left the files above in their temporary folder" >&2
    exit 1
fi
