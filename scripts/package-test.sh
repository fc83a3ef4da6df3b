#!/usr/bin/env bash
# Tests the packages as a player gets them. Run after scripts/test.sh (as .ci/run does), as root,
# on a machine where the package is not installed:
# - makes the Debian package from build/ and checks it with lintian (no errors, no warnings), its
#   version and its Depends;
# - checks its AppStream metainfo with appstreamcli and that its screenshots are the project's;
# - installs it with apt-get, writes a player's menu entry for a client folder whose name needs
#   the desktop entry's escapes, starts the installed launcher from that entry under X, sees its
#   window and presses "Play VKR", which starts the stand-in client there;
# - starts the launcher from the package's own menu entry (no Path=, so in the home folder) in a
#   home whose client lies in a Wine prefix: the launcher finds it, and Play starts it there;
# - installs it with apt-get into a Debian 13 root made with debootstrap (scripts/lib/
#   debian13-root.sh), starts the launcher there under the same X server, sees its window, its
#   browser engine and Play as above, and that Qt has not warned about the engine's set-up;
# - purges the package and checks that nothing it installed is left;
# - when build-win32 holds the Windows launcher, makes the zip and checks that its program file
#   is the one the Windows tests ran.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

[ "$(id -u)" -eq 0 ] || { echo "package-test.sh installs a package: run it as root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' kestrin-launcher 2>/dev/null | grep -q "installed"; then
    echo "kestrin-launcher is installed here; the test would replace and remove it" >&2
    exit 1
fi

. scripts/lib/debian13-root.sh
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=300)
export DEBIAN_FRONTEND=noninteractive
title="VellKR Client Launcher   " # the launcher's window
work=$(mktemp -d)
pids=()
installed=no
cleanup() {
    leaveDebian13Root
    stopOwnXServer
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ $installed = no ] || "${apt[@]}" purge kestrin-launcher >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package test: $*" >&2
    exit 1
}
step() { echo "== $*"; }
# waitFor SECONDS COMMAND...: true once COMMAND succeeds, polling every 0.2 s.
waitFor() {
    local tries=$(($1 * 5))
    shift
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
    return 1
}

# pressPlay COMMAND...: clicks "Play VKR" (Command4, 304,560 81x33) until COMMAND shows that
# Play has begun.
pressPlay() {
    for _ in $(seq 30); do
        build/tests/support/xclick "$title" 344 576 >/dev/null 2>&1 || true
        waitFor 1 "$@" && return 0
    done
    return 1
}
reported() { [ -s "$report" ]; }
clientGone() { ! xwininfo -name "XKestrin Realm" >/dev/null 2>&1; }
# launcherWindow: waits for the launcher's window and sets launcher to the process showing it.
launcherWindow() {
    waitFor 60 xwininfo -name "$title" || return 1
    window=$(xwininfo -name "$title" | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    launcher=$(xprop -id "$window" _NET_WM_PID | sed -n 's/.* = \([0-9]*\)$/\1/p')
    [ -n "$launcher" ] || return 1
    pids+=("$launcher")
}
# playStartsClient FOLDER: "Play VKR" starts the stand-in client, which reports (to $report) that
# it runs in FOLDER with the server's address; the launcher ends, and the client is ended.
playStartsClient() {
    pressPlay reported || fail "Play did not start the client"
    waitFor 5 grep -q "^MicOption=" "$report" || fail "the client's report is cut short"
    local standin
    standin=$(sed -n 's/^pid=//p' "$report")
    pids+=("$standin")
    grep -qxF "cwd=$1" "$report" || fail "the client did not start in $1"
    grep -qxF "Server1=$address" "$report" || fail "the client did not get $address"
    waitFor 10 sh -c "! kill -0 $launcher" || fail "the launcher did not end after Play"
    kill "$standin"
    waitFor 10 clientGone || fail "the client's window stays"
}
# The launcher has run the installed Wine bridge (which may first make a Wine prefix).
bridgeRuns() { grep -qsaE 'kestrin-launcher[/\\]kestrin-winebridge\.exe' /proc/[0-9]*/cmdline; }

. scripts/lib/xserver.sh
startOwnXServer || fail "no X server"

step "Debian package"
cmake --build build --target all >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
address=$(sed -n 's/^KRL_SERVER_ADDRESS:STRING=//p' build/CMakeCache.txt)
rm -rf build/packages
(cd build && cpack -G DEB >/dev/null)
deb=$(echo "$top"/build/packages/kestrin-launcher_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian"; }
grep -v "running with root privileges" "$work/lintian" || true
# Its Depends are those of every program and library in it (packaging/DebDepends.cmake names
# them to dpkg-shlibdeps).
mkdir -p "$work/unpacked/debian" && touch "$work/unpacked/debian/control"
dpkg-deb -x "$deb" "$work/unpacked"
elf=$(cd "$work/unpacked" && find usr -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' - {} \; -print)
depends=$(cd "$work/unpacked" && dpkg-shlibdeps -O $elf 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ "$(dpkg-deb -f "$deb" Depends)" = "$depends" ] ||
    fail "the package's Depends are not those of its programs: $depends"

# The package holds what `cmake --install` installs, no more and no less.
cmake --install build --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./|/usr/|' | sort) >"$work/installs"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort >"$work/files"
diff "$work/installs" "$work/files" >&2 || fail "the package differs from what cmake --install installs"

# What the package holds, and which of its paths (shared folders) were here before it.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/contents"
while read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$work/contents" >"$work/before"

step "install"
"${apt[@]}" install --no-install-recommends "$deb" >/dev/null
installed=yes
dpkg -L kestrin-launcher | grep -v '^/\.$' >"$work/listed"
for path in /usr/bin/kestrin-launcher /usr/bin/krreg /usr/bin/kestrin-launcher-menu-entry \
    /usr/lib/kestrin-launcher/libkestrin-webview.so /usr/share/applications/kestrin-launcher.desktop \
    /usr/share/man/man1/kestrin-launcher.1.gz /usr/share/man/man1/krreg.1.gz \
    /usr/share/icons/hicolor/256x256/apps/kestrin-launcher.png; do
    grep -qx "$path" "$work/listed" || fail "the package lacks $path"
done
desktop-file-validate /usr/share/applications/kestrin-launcher.desktop
# What software centres list: valid AppStream metainfo (checked without the network: its
# addresses are the server's web site) whose screenshots are the project's own, from docs/.
metainfo=/usr/share/metainfo/invalid.kestrin_realm.launcher.metainfo.xml
grep -qx "$metainfo" "$work/listed" || fail "the package lacks $metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 ||
    { cat "$work/appstream"; fail "the metainfo is not valid"; }
screenshots=$(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
[ -n "$screenshots" ] || fail "the metainfo shows no screenshot"
shots=$(sed -n 's/^KRL_SCREENSHOT_URL:STRING=//p' build/CMakeCache.txt)
for url in $screenshots; do
    name=${url#"$shots"}
    [ "$name" != "$url" ] && [ -f "docs/$name" ] && cmp -s "docs/$name" "demo-site/launcher/$name" ||
        fail "the screenshot $url is not one of the project's own images in docs/"
done
/usr/bin/krreg /? | grep -q "krreg query" || fail "the installed krreg does not run"
env -u DISPLAY /usr/bin/kestrin-launcher --version | grep -qxF "kestrin-launcher $version" ||
    fail "the installed launcher's --version"

step "menu entry for a client folder, the installed launcher started from it"
client="$work/Games/Kestrin Realm \"mine\" Königreich"
mkdir -p "$client" "$work/store" "$work/run" "$work/data"
chmod 700 "$work/run"
cp build/tools/vkr-standin "$client/VKR.exe"
export KRL_STORE_DIR="$work/store" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state"
export KRL_STANDIN_REPORT="$work/standin-report"
report=$KRL_STANDIN_REPORT
kestrin-launcher-menu-entry "$client"
entry=$(echo "$work"/data/applications/kestrin-launcher-*.desktop)
[ -f "$entry" ] || fail "no menu entry was written"
desktop-file-validate "$entry"

# gio launches the entry as the desktop's menu would: Exec= in the folder Path= names.
gio launch "$entry" >"$work/launched.log" 2>&1 || fail "gio launch: $(cat "$work/launched.log")"
launcherWindow || fail "the installed launcher's window did not show"
[ "$(readlink "/proc/$launcher/exe")" = /usr/bin/kestrin-launcher ] || fail "not the installed launcher"
[ "$(readlink "/proc/$launcher/cwd")" = "$client" ] || fail "the launcher does not run in the client folder"
# The browser engine's library comes from the package once the window is on the screen.
waitFor 30 grep -q /usr/lib/kestrin-launcher/libkestrin-webview.so "/proc/$launcher/maps" ||
    fail "the launcher did not load the installed browser engine"

# "Play VKR": the stand-in client reports what it found, and the launcher ends.
cmake --build build --target xclick >/dev/null
playStartsClient "$client"

step "the package's menu entry, in a home with a client inside a Wine prefix"
home="$work/home"
found="$home/.wine-kr/drive_c/Program Files (x86)/Halvane Studios/KestrinRealm"
mkdir -p "$found"
cp build/tools/vkr-standin "$found/VKR.exe"
rm -f "$KRL_STANDIN_REPORT"
# The menu starts a program in the session's folder, the home folder.
(cd "$home" && env -u XDG_CONFIG_HOME HOME="$home" \
    gio launch /usr/share/applications/kestrin-launcher.desktop >"$work/launched.log" 2>&1) ||
    fail "gio launch: $(cat "$work/launched.log")"
launcherWindow || fail "the launcher did not show its window from the menu"
[ "$(readlink "/proc/$launcher/cwd")" = "$found" ] || fail "the launcher did not find the client"
playStartsClient "$found"

bridge=/usr/lib/kestrin-launcher/kestrin-winebridge.exe
if grep -qx "$bridge" "$work/listed"; then
    step "a Windows client, through the installed Wine bridge"
    winstandin=build/winebridge-win32/winstandin/vkr-winstandin.exe
    [ -f "$winstandin" ] || fail "no Windows stand-in client at $winstandin"
    wclient="$work/Games/Windows client"
    mkdir -p "$wclient"
    cp "$winstandin" "$wclient/VKR.exe"
    rm -f "$KRL_STANDIN_REPORT"
    # A fresh prefix, made by Wine as the bridge starts; the stand-in ends once it shows.
    export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        KRL_STANDIN_EXIT_MS=0
    bash -c 'cd "$1" && exec /usr/bin/kestrin-launcher' - "$wclient" >"$work/wine.log" 2>&1 &
    launcher=$!
    pids+=("$launcher")
    waitFor 60 xwininfo -name "$title" || fail "the installed launcher's window did not show"
    pressPlay bridgeRuns || fail "Play did not start the Wine bridge: $(cat "$work/wine.log")"
    waitFor 60 grep -q "^show=" "$KRL_STANDIN_REPORT" ||
        fail "the Windows client did not report: $(cat "$work/wine.log")"
    grep -qxF "Server1=$address" "$KRL_STANDIN_REPORT" || fail "the Windows client did not get $address"
    grep -qx "show=3" "$KRL_STANDIN_REPORT" || fail "the Windows client was not maximised"
    waitFor 60 sh -c "! kill -0 $launcher" || fail "the launcher did not end after Play"
    wineserver -k 2>/dev/null || true
fi

step "Debian 13: the package installed into a root made with debootstrap"
began=$(date +%s)
enterDebian13Root "$deb" "$work" || fail "no Debian 13 root: $(tail -5 "$work/debian13.log")"
cp "$deb" "$debian13/tmp/"
inRoot "$debian13" apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" \
    >>"$work/debian13.log" 2>&1 || fail "apt-get install in Debian 13: $(tail -5 "$work/debian13.log")"
client13="/root/Games/Kestrin Realm"
mkdir -p "$debian13$client13" "$debian13/tmp/run"
chmod 700 "$debian13/tmp/run"
cp build/tools/vkr-standin "$debian13$client13/VKR.exe"
report=$debian13/tmp/standin-report
inRoot "$debian13" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/run KRL_STANDIN_REPORT=/tmp/standin-report \
    sh -c 'cd "$1" && exec kestrin-launcher' - "$client13" >"$work/debian13.out" \
    2>"$work/debian13.err" &
launcherWindow || fail "the launcher's window did not show in Debian 13: $(cat "$work/debian13.err")"
[ "$(readlink "/proc/$launcher/exe")" = "$debian13/usr/bin/kestrin-launcher" ] ||
    fail "not the launcher installed in Debian 13"
# The engine's own processes run once Qt has set it up, when it would have warned.
waitFor 60 pgrep -P "$launcher" -f QtWebEngineProcess || fail "the browser engine did not start in Debian 13"
playStartsClient "$client13"
for warning in "QtWebEngineQuick::initialize() called with QCoreApplication object already created" \
    "Attribute Qt::AA_ShareOpenGLContexts must be set before QCoreApplication is created" \
    "Qt WebEngine seems to be initialized from a plugin"; do
    ! grep -qF "$warning" "$work/debian13.err" ||
        fail "in Debian 13 Qt warns: $warning (all it said: $(cat "$work/debian13.err"))"
done
leaveDebian13Root
echo "Debian 13: window, browser engine and Play, in $(($(date +%s) - began)) s; the launcher said:"
sed 's/^/    /' "$work/debian13.err"

step "purge"
"${apt[@]}" purge kestrin-launcher >/dev/null
installed=no
! dpkg-query -W kestrin-launcher >/dev/null 2>&1 || fail "dpkg still knows the package"
ls /var/lib/dpkg/info/kestrin-launcher.* >/dev/null 2>&1 && fail "dpkg keeps files of the package"
sort -u "$work/listed" "$work/contents" | while read -r path; do
    if [ -e "$path" ] && ! grep -qxF "$path" "$work/before"; then
        echo "left behind: $path" >&2
        echo left
    fi
done | grep -q left && fail "the package left files behind"

if [ -f build-win32/packaging/zip-program.txt ]; then
    exe=$(cat build-win32/packaging/zip-program.txt)
    step "Windows zip"
    tested=$(sha256sum <"$exe")
    rm -rf build-win32/packages
    (cd build-win32 && cpack -G ZIP >/dev/null)
    zip=$(echo "$top"/build-win32/packages/kestrin-launcher-*.zip)
    [ -f "$zip" ] || fail "cpack made no zip"
    (cd "$work" && mkdir zip && cd zip && unzip -q "$zip")
    (cd "$work/zip" && find . -type f | sort) >"$work/zip-files"
    folder=$(basename "$zip" .zip)
    for file in LICENSE-mingw-w64-runtime.txt LICENSE-mingw-w64-winpthreads.txt LICENSE.txt \
        README.txt kestrin-launcher.exe; do echo "./$folder/$file"; done | sort |
        cmp -s - "$work/zip-files" || fail "the zip holds: $(cat "$work/zip-files")"
    grep -q "MIT License" "$work/zip/$folder/LICENSE.txt" || fail "the zip's LICENSE.txt is not MIT"
    grep -q "^License: ZPL-2.1" "$work/zip/$folder/LICENSE-mingw-w64-runtime.txt" &&
        grep -q "^License: expat" "$work/zip/$folder/LICENSE-mingw-w64-winpthreads.txt" ||
        fail "the zip's runtime notices lack their licences"
    [ "$(sha256sum <"$work/zip/$folder/kestrin-launcher.exe")" = "$tested" ] ||
        fail "the zip's kestrin-launcher.exe is not the one the Windows tests ran"
    grep -q "VKR.exe" "$work/zip/$folder/README.txt" || fail "the zip's note does not say where"
    echo "$(basename "$zip"): kestrin-launcher.exe ${tested%% *}"
else
    echo "== No Windows launcher in the build-win32 configuration: no zip made"
fi
echo "package test passed: $(basename "$deb")"
