#!/usr/bin/env bash
# Sets up what is missing, builds the launcher natively and the Qt-free core for 32-bit Windows,
# and runs every test: the native ones under an X server of their own (Xvfb; KRL_TEST_DISPLAY=live
# keeps the DISPLAY that is set), the core's and the store's again with the address and
# undefined-behaviour sanitizers, the Windows ones under Wine, then the fuzz targets for a few
# seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# As root, the tests run in a network namespace of their own: the listeners they put on
# loopback ports (80 among them) then never meet another run's on this machine.
if [ "$(id -u)" -eq 0 ] && [ -z "${KRL_IN_NAMESPACE:-}" ] && unshare -n true 2>/dev/null; then
    exec unshare -n env KRL_IN_NAMESPACE=1 "$PWD/scripts/test.sh" "$@"
fi
[ -z "${KRL_IN_NAMESPACE:-}" ] || ip link set lo up
scripts/check-format.sh
jobs=$(nproc)
# Warnings fail the build.
strict=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" >/dev/null
# The core's decisions first, against recording views: no window, no X server, no Wine. They
# build and run in seconds, and a failure there ends the run at once.
cmake --build build -j "$jobs" --target app_core_test
(cd build && env -u DISPLAY ctest --output-on-failure -L '^core$')
cmake --build build -j "$jobs"
cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw32.cmake "$strict" >/dev/null
cmake --build build-win32 -j "$jobs"
# The fuzz targets, with clang's libFuzzer: run for a few seconds each below.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ "$strict" -DKRL_FUZZ=ON -DKRL_CORE_ONLY=ON -DKRL_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target store_fuzz regfile_fuzz
# The Qt-free core and the store, with the address and undefined-behaviour checks: any finding
# ends the test that made it.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" -DKRL_CORE_ONLY=ON \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-asan -j "$jobs"

. scripts/lib/xserver.sh
trap stopOwnXServer EXIT
startOwnXServer

status=0
(cd build && ctest --output-on-failure -j "$jobs" -LE '^core$') || status=1
# The build's options test configures the tree anew: the native run has done that already.
(cd build-asan && ctest --output-on-failure -j "$jobs" -E '^build_options_test$') || status=1

export WINEPREFIX="$PWD/build-win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A new prefix is still being set up when wineboot returns: wait for its wineserver to end, or
# the first windows of the tests come up too late.
[ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1 || true; wineserver -w; }
(cd build-win32 && ctest --output-on-failure) || status=1
wineserver -k 2>/dev/null || true

for target in store regfile; do
    mkdir -p "build-fuzz/corpus/$target"
    "build-fuzz/fuzz/${target}_fuzz" -max_total_time="${KRL_FUZZ_SECONDS:-5}" \
        "build-fuzz/corpus/$target" >"build-fuzz/$target-fuzz.log" 2>&1 ||
        { tail -40 "build-fuzz/$target-fuzz.log"; status=1; }
done
exit $status
