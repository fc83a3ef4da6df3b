#!/bin/sh
# Runs a Windows test program under Wine in a prefix of its own, whose Windows folder holds an
# explorer.exe stand-in in place of the system's: the shared test prefix keeps its real explorer.
# The new prefix takes its registry from the shared one and links to the rest of it, so that it
# costs no prefix creation. Usage: wine_explorer_prefix.sh SHARED_PREFIX TEST_PROGRAM STAND_IN
set -eu
shared=$1 program=$2 standin=$3
[ -f "$shared/system.reg" ] || WINEPREFIX=$shared wineboot -i >/dev/null 2>&1
prefix=$(mktemp -d)
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
cp -p "$shared"/*.reg "$shared"/.update-timestamp "$prefix"/
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/windows"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"
for entry in "$shared"/drive_c/*; do
    [ "$(basename "$entry")" = windows ] || ln -s "$entry" "$prefix/drive_c/"
done
for entry in "$shared"/drive_c/windows/*; do
    [ "$(basename "$entry")" = explorer.exe ] || ln -s "$entry" "$prefix/drive_c/windows/"
done
cp "$standin" "$prefix/drive_c/windows/explorer.exe"
WINEPREFIX=$prefix wine "$program"
