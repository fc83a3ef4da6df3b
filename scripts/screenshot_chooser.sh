#!/usr/bin/env bash
# Takes docs/linux.md's screenshots of the client-folder chooser: a launcher started outside a
# client folder, in a home folder of the script's own that holds a client in the prefixes of four
# game managers, under openbox on an X server of the script's own, in the light palette and under
# GTK's dark theme.
#   scripts/screenshot_chooser.sh [out-dir]    (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-docs}")
command -v import >/dev/null || { scripts/setup.sh; apt-get install -y -qq imagemagick >/dev/null; }
cmake --build build --target kestrin-launcher >/dev/null
work=$(mktemp -d)
pids=()
. scripts/lib/xserver.sh
cleanup() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
    stopOwnXServer
    rm -rf "$work"
}
trap cleanup EXIT
startOwnXServer
openbox >/dev/null 2>&1 &
pids+=($!)
# A window mapped before openbox manages the screen stays unpainted in the picture.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

home="$work/home"
for client in \
    ".wine/drive_c/Program Files (x86)/Halvane Studios/KestrinRealm" \
    "Games/Heroic/Prefixes/default/KestrinRealm/drive_c/Program Files (x86)/Halvane Studios/KestrinRealm" \
    ".local/share/Steam/steamapps/compatdata/3180240421/pfx/drive_c/Games/KestrinRealm" \
    "Games/kestrin-realm/drive_c/Program Files (x86)/Halvane Studios/KestrinRealm"; do
    mkdir -p "$home/$client"
    printf MZ >"$home/$client/VKR.exe"
    # What makes a folder a Wine prefix: its registry beside drive_c.
    touch "$home/${client%%/drive_c/*}/system.reg"
done
# The managers' own records of the Wine each prefix was made with, and those Wine builds.
runner() { mkdir -p "$(dirname "$1")" && printf '#!/bin/sh\n' >"$1" && chmod +x "$1"; }
mkdir -p "$home/.config/lutris/games" "$home/.config/heroic/GamesConfig"
printf 'game:\n  prefix: %s\nwine:\n  version: wine-ge-8-26\n' "$home/Games/kestrin-realm" \
    >"$home/.config/lutris/games/kestrin-realm-1.yml"
runner "$home/.local/share/lutris/runners/wine/wine-ge-8-26/bin/wine"
printf '{"KestrinRealm": {"winePrefix": "%s", "wineVersion": {"bin": "%s", "name": "Wine - GE-8",
    "type": "wine"}}, "version": "v0"}\n' "$home/Games/Heroic/Prefixes/default/KestrinRealm" \
    "$home/.config/heroic/tools/wine/GE-8/bin/wine" >"$home/.config/heroic/GamesConfig/KestrinRealm.json"
runner "$home/.config/heroic/tools/wine/GE-8/bin/wine"
steam="$home/.local/share/Steam/steamapps"
printf 'GE-Proton9-1\n%s\n' "$steam/common/GE-Proton9-1/files/share/fonts/" \
    >"$steam/compatdata/3180240421/config_info"
runner "$steam/common/GE-Proton9-1/files/bin/wine"
mkdir -p "$work/elsewhere" "$work/store" "$work/run"
chmod 700 "$work/store" "$work/run"

title="Choose the VKR client folder"
shoot() { # name, then the environment of the launcher
    local name=$1 launcher geometry
    shift
    (cd "$work/elsewhere" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        KRL_STORE_DIR="$work/store" XDG_RUNTIME_DIR="$work/run" "$@" \
        "$top/build/app/kestrin-launcher" >/dev/null 2>&1) &
    launcher=$!
    for _ in $(seq 300); do xwininfo -name "$title" >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 2 # openbox frames the window and the chooser paints after the map
    geometry=$(xwininfo -frame -name "$title" | awk '/Absolute upper-left X/ {x=$4}
        /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    mkdir -p "$out"
    read -r x y w h <<<"$geometry"
    # Taken again until the chooser has painted: a picture of one colour is one taken too early.
    for _ in $(seq 30); do
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name"
        [ "$(convert "$out/$name" -format '%[fx:standard_deviation>0]' info:)" = 1 ] && break
        sleep 0.3
    done
    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    echo "wrote $out/$name"
}
shoot screenshot-chooser.png
shoot screenshot-chooser-dark.png QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
