#!/usr/bin/env bash
# Windows: Korvel.dll, stapi.dll, korvel.exe and the tests cross-built with mingw-w64 for
# x86_64 and i686, and run under Wine (the i686 ones under its 32-bit half, which needs the i386
# architecture): the Windows suites, the one host built by clang-cl and lld-link (the Microsoft
# ABI) and by mingw-w64's GCC and Clang, and korvel.exe's demo against the Linux tool's. Then
# both zips, unpacked and tried.
# (The ci preset refuses to configure without every test's packages.)
# packages: cmake make g++ libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev pkg-config python3-pytest mono-mcs fpc dpkg-dev file googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386 clang clang-tools lld llvm bsdutils
# architectures: i386
set -euo pipefail
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"

export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
# One prefix for both builds: a 64-bit prefix runs the 32-bit programs too.
export WINEPREFIX="$PWD/build/windows-wineprefix"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
unpacked=$(mktemp -d)
# Wine keeps its server's socket in a folder of its own under /tmp: the stage removes that too.
source .ci/lib/wine.sh
server_dir=$(wine_server_folder "$WINEPREFIX")
cleanup() {
    # The server saves the registry into the prefix as it ends: it is waited for first.
    wineserver --kill 2>/dev/null || true
    timeout 60 wineserver --wait 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$unpacked"
    wine_remove_server_folder "$server_dir"
}
trap cleanup EXIT
# One Wine server for the whole stage, started apart from any test so that it holds no test's
# output open: programs then never race a server that is shutting down between two tests. The
# prefix itself is made by the first program the build runs (wine-run.sh), as on a developer's
# machine, but under a server that never ends: that is how a prefix that waits for its
# server's end would hang the stage.
wineserver --persistent </dev/null >/dev/null 2>&1

# The Linux tool the demos are compared with (stage 10 has built it already).
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$KORVEL_JOBS" --target korvel
build/ci/bin/korvel demo >"$unpacked/linux-demo.txt"

for arch in x64 x86; do
    build=build/windows-$arch
    start=$SECONDS
    echo "--- windows-$arch"
    cmake --preset windows-$arch -DKORVEL_WINEPREFIX="$WINEPREFIX"
    cmake --build --preset windows-$arch -j "$KORVEL_JOBS"

    # korvel.exe's demo succeeds and says what the Linux build's says, line for line: only the
    # line ends differ, every one CRLF, as Windows' text-mode standard output writes them.
    # (First, as it takes seconds and the suites minutes.)
    exe_demo="$unpacked/exe-demo-$arch.txt"
    status=0
    "$build/wine-run.sh" "$build/bin/korvel.exe" demo </dev/null >"$exe_demo" || status=$?
    if [ "$status" -ne 0 ]; then
        tr -d '\r' <"$exe_demo" | tail -n 5
        echo "korvel.exe demo ($arch) exited with status $status" >&2
        exit 1
    fi
    bare=$(grep -nv $'\r$' "$exe_demo" | head -n 3 || true)
    if [ -n "$bare" ] || [ "$(tail -c 2 "$exe_demo" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
        echo "${bare:-(the last line)}"
        echo "korvel.exe demo ($arch): lines that do not end in CRLF (numbered above)" >&2
        exit 1
    fi
    diff "$unpacked/linux-demo.txt" <(tr -d '\r' <"$exe_demo")
    echo "korvel.exe demo ($arch): the same lines as on Linux, with CRLF line ends"

    ctest --preset windows-$arch -j "$KORVEL_JOBS"

    # The zip holds the DLLs (stripped), the header and the import library the tests linked,
    # and its DLLs serve the Microsoft-ABI host.
    rm -rf "$build/packages"
    (cd "$build" && cpack -G ZIP >/dev/null)
    zip=$(ls "$build"/packages/korvel-*.zip)
    (cd "$unpacked" && cmake -E tar xf "$OLDPWD/$zip")
    root=$(ls -d "$unpacked"/korvel-*-win*)
    ls "$root/bin/Korvel.dll" "$root/bin/stapi.dll" "$root/bin/korvel.exe" >/dev/null
    cmp "$root/lib/Korvel.lib" "$build/lib/Korvel.lib"
    cmp "$root/include/korvel.h" include/korvel.h
    cp "$build/bin/msvc_abi_host.exe" "$root/bin/"
    "$build/wine-run.sh" "$root/bin/msvc_abi_host.exe" | tr -d '\r' |
        grep -x "round trip passed" >/dev/null
    echo "$(basename "$zip"): unpacked; the Microsoft-ABI host runs on its DLLs"
    rm -rf "$root"
    echo "--- windows-$arch: built, tested and packed in $((SECONDS - start)) s"
done
