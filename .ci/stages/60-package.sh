#!/usr/bin/env bash
# The Debian packages: built with CPack from the test stage's build when there is one, checked
# with dpkg-deb, installed with dpkg into a throwaway root (unpacked there when not run as
# root), and tried there without a chroot: korvel demo, recordings (by a host, by korvel
# --record) and their replays, and a host built through its korvel.pc. Then the Windows zip of
# the Windows stage's build, its korvel.exe run under Wine from the unpacked zip. Nothing here
# depends on whether korvel is installed on this machine; every check runs or fails the stage.
# packages: cmake g++ make dpkg-dev file pkg-config libcli11-dev nlohmann-json3-dev apt wine wine64
set -euo pipefail
source .ci/lib/wine.sh
# .ci/run sets the jobs for every stage; a stage run by hand uses every core.
export KORVEL_JOBS="${KORVEL_JOBS:-$(nproc)}"

build=build/ci
if [ ! -f "$build/CPackConfig.cmake" ]; then
    build=build/package
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_BUILD_TESTS=OFF
fi
cmake --build "$build" -j "$KORVEL_JOBS"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)

library_deb=$(ls "$build"/packages/korvel_*.deb)
sim_deb=$(ls "$build"/packages/korvel-sim_*.deb)

# Each package holds what it should, and korvel-sim nothing of korvel's.
expect_files() {
    local deb=$1
    shift
    local listing
    listing=$(dpkg-deb --contents "$deb" | awk '{print $6}')
    for file in "$@"; do
        if ! grep -qx "./usr/$file" <<<"$listing"; then
            echo "$deb lacks /usr/$file" >&2
            exit 1
        fi
    done
}
expect_files "$library_deb" bin/korvel include/korvel.h lib/libKorvel.so.0 lib/libKorvel.so \
    lib/pkgconfig/korvel.pc lib/cmake/Korvel/KorvelConfig.cmake \
    lib/cmake/Korvel/KorvelConfigVersion.cmake share/doc/korvel/README.md \
    lib/korvel/record/libstapi.so
# Where Debian's man, bash-completion and zsh look for what packages install.
expect_files "$library_deb" share/man/man1/korvel.1 \
    share/bash-completion/completions/korvel share/zsh/vendor-completions/_korvel
expect_files "$sim_deb" lib/libstapi.so include/stapi-sim/stapi_sim.h \
    include/stapi-sim/stapi.h share/doc/korvel/examples/field.txt
if dpkg-deb --contents "$library_deb" | grep stapi | grep -qv /korvel/record/; then
    echo "$library_deb carries the simulator" >&2
    exit 1
fi
# Both declare the runtimes they link against (cpack refuses to pack without dpkg-shlibdeps).
for deb in "$library_deb" "$sim_deb"; do
    dpkg-deb --field "$deb" Package Version Depends Recommends
    if ! dpkg-deb --field "$deb" Depends | grep -q "libc6 (>= "; then
        echo "$deb declares no dependency on libc6" >&2
        exit 1
    fi
done

# apt resolves both packages' dependencies on this machine (a dry run changes nothing). As a
# reinstall, apt plans both whether or not a korvel is installed already, of any version.
apt-get install --simulate --reinstall "./$library_deb" "./$sim_deb" >"$build/packages/apt.txt"
for package in korvel korvel-sim; do
    if ! grep -q "^Conf $package (" "$build/packages/apt.txt"; then
        cat "$build/packages/apt.txt"
        echo "apt-get would not install $package" >&2
        exit 1
    fi
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
if [ "$(id -u)" = 0 ]; then
    # A dpkg database of its own; the system's libraries count as present. The packages' ldconfig
    # call would rebuild this machine's cache, not the root's: a no-op stands in for it.
    mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/shim"
    touch "$root/var/lib/dpkg/status"
    printf '#!/bin/sh\nexit 0\n' >"$root/shim/ldconfig"
    chmod +x "$root/shim/ldconfig"
    PATH="$root/shim:$PATH" dpkg --root="$root" --force-depends --force-script-chrootless \
        --install "$library_deb" "$sim_deb" 2>&1 | grep -v -e "depends on" -e "not installed" \
        -e "dependency problems" -e "^$" || true
    dpkg --root="$root" --status korvel korvel-sim | grep -c "^Status: install ok installed" |
        grep -qx 2
else
    dpkg-deb -x "$library_deb" "$root"
    dpkg-deb -x "$sim_deb" "$root"
fi

# The tool finds the library, and the library the simulator, through their run paths.
env -u KORVEL_LIBRARY -u STAPI_SIM_FIELD -u LD_LIBRARY_PATH "$root/usr/bin/korvel" demo \
    >"$root/demo.txt"
grep -q "^10. Close the reader" "$root/demo.txt" || {
    cat "$root/demo.txt"
    echo "korvel demo did not run to its end" >&2
    exit 1
}

# The installed recording stapi in front of the installed simulator, then the trace replayed.
LD_LIBRARY_PATH="$root/usr/lib/korvel/record" STAPI_RECORD_SDK="$root/usr/lib/libstapi.so" \
    STAPI_RECORD_TRACE="$root/site.trace" "$root/usr/bin/korvel" version
"$root/usr/bin/korvel" --replay "$root/site.trace" version

# korvel --record finds the installed recording stapi and simulator under /usr/lib by itself.
for mode in record replay; do
    env -u KORVEL_LIBRARY -u STAPI_SIM_FIELD -u LD_LIBRARY_PATH "$root/usr/bin/korvel" \
        "--$mode" "$root/survey.trace" survey >"$root/survey-$mode.txt"
done
cmp "$root/survey-record.txt" "$root/survey-replay.txt"

# A host built against the unpacked tree: korvel.pc names its folders relative to itself.
mkdir "$root/host"
PKG_CONFIG_PATH="$root/usr/lib/pkgconfig" make -s -C "$root/host" \
    -f "$PWD/examples/make_host/Makefile" check | grep "^checked "
echo "packages: $(basename "$library_deb") $(basename "$sim_deb")"

# The Windows zip, from the Windows stage's build, packed again here and run from its unpacked
# files with a Wine prefix of its own. Only the 64-bit one: the Windows stage has already
# unpacked both zips and run the Microsoft-ABI host from each.
for windows in build/windows-x64; do
    if [ ! -f "$windows/CPackConfig.cmake" ] || [ ! -f "$windows/bin/korvel.exe" ]; then
        echo "$windows has no built tree to pack: run .ci/stages/50-windows.sh first" >&2
        exit 1
    fi
    rm -rf "$windows/packages"
    (cd "$windows" && cpack -G ZIP)
    zip=$(ls "$windows"/packages/korvel-*.zip)
    listing=$(cmake -E tar tf "$zip")
    expected=(bin/Korvel.dll bin/stapi.dll bin/korvel.exe include/korvel.h lib/Korvel.lib)
    for file in "${expected[@]}"; do
        if ! grep -q "/$file\$" <<<"$listing"; then
            echo "$zip lacks $file" >&2
            exit 1
        fi
    done
    # The unpacked zip runs on its own: korvel.exe finds Korvel.dll and stapi.dll beside it.
    unpacked="$root/windows"
    mkdir "$unpacked"
    (cd "$unpacked" && cmake -E tar xf "$OLDPWD/$zip")
    WINEPREFIX="$root/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
        wine "$unpacked"/korvel-*/bin/korvel.exe demo </dev/null | tr -d '\r' >"$root/exe-demo.txt"
    # The server ends, then its folder under /tmp goes, as in the Windows stage.
    server_dir=$(wine_server_folder "$root/wineprefix")
    WINEPREFIX="$root/wineprefix" wineserver --kill 2>/dev/null || true
    WINEPREFIX="$root/wineprefix" timeout 60 wineserver --wait 2>/dev/null || true
    wine_remove_server_folder "$server_dir"
    grep -q "^10. Close the reader" "$root/exe-demo.txt" || {
        cat "$root/exe-demo.txt"
        echo "korvel.exe demo did not run to its end from the unpacked zip" >&2
        exit 1
    }
    echo "korvel.exe demo ran from the unpacked zip"
    echo "package: $(basename "$zip")"
done
