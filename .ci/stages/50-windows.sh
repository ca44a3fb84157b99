#!/usr/bin/env bash
# Windows: Korvel.dll, stapi.dll, korvel.exe and the tests cross-built with mingw-w64. The
# x86_64 tests run under Wine in a throwaway prefix inside the build folder; the i686 build is
# checked by its export and import tables, since 32-bit Wine is too large an install for CI.
# packages: cmake make googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
set -euo pipefail

export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
export WINEPREFIX="$PWD/build/windows-x64/wineprefix"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
cleanup() {
    wineserver --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# One Wine server and session for the whole stage, started apart from any test so that Wine's
# own background processes hold no test's output open: programs then never race a server that
# is shutting down between two tests.
wineserver --persistent </dev/null >/dev/null 2>&1
wineboot --init </dev/null >/dev/null 2>&1

cmake --preset windows-x64
cmake --build --preset windows-x64 -j "$KORVEL_JOBS"
ctest --preset windows-x64 -j "$KORVEL_JOBS"

# korvel.exe's demo says what the Linux build's says (stage 10 built it), line for line: only
# the line ends differ, CRLF being Windows' own.
if [ -x build/ci/bin/korvel ]; then
    diff <(build/ci/bin/korvel demo) \
        <(build/windows-x64/wine-run.sh build/windows-x64/bin/korvel.exe demo | tr -d '\r')
    echo "korvel.exe demo: the same lines as on Linux"
fi

cmake --preset windows-x86
cmake --build --preset windows-x86 -j "$KORVEL_JOBS" --target Korvel stapi
cmake -DOBJDUMP=i686-w64-mingw32-objdump -DLIBRARY=build/windows-x86/bin/Korvel.dll \
    -DSDK=build/windows-x86/bin/stapi.dll -P tests/windows/check_dll_tables.cmake
