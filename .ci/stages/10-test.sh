#!/usr/bin/env bash
# The README's test command, with warnings as errors.
# packages: cmake g++ make libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev pkg-config python3-pytest mono-mcs fpc dpkg-dev file
set -euo pipefail
cmake --preset ci
cmake --build --preset ci -j "$KORVEL_JOBS"
ctest --preset ci -j "$KORVEL_JOBS"
