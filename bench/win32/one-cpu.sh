#!/bin/sh
# Runs the Windows start-up bench with the wineserver, the desktop process and the programs on one
# CPU. Every window Wine makes is many requests to the wineserver; on a virtual machine each
# request that wakes a process on another CPU waits far longer than on a desktop's hardware, and
# that wait, not the programs' own work, then decides the figures. On one CPU the requests cost
# what their work costs.
#
#   WINEPREFIX=$PWD/build-win32/wineprefix bench/win32/one-cpu.sh [cpu] [runs]
set -eu
cpu=${1:-1}
runs=${2:-20}
bench=$(dirname "$0")/../../build-win32/bench/win32/win32_startup_bench.exe
wineserver -k 2>/dev/null || true
wineserver -w
taskset -c "$cpu" wineserver -p
status=0
taskset -c "$cpu" wine "$bench" "$runs" || status=$?
wineserver -k
exit $status
