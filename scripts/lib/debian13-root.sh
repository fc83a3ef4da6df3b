# Sourced by scripts/package-test.sh: a Debian 13 root, for the package built here on Debian 12.
#
# The root is made once with debootstrap from Debian's archive (minbase) and given the package's
# dependencies; it is kept in a cache folder (KRL_DEBIAN13_CACHE), so that later runs on the same
# machine download nothing unless the package's dependencies change. Each run works in an overlay
# on it: the cached root stays as it was made, and what a run installs goes with the run.
#
# enterDebian13Root DEB WORK: sets debian13 to such a root under WORK, with the dependencies of DEB
#   installed and /proc, /sys, /dev (its pts and shm too) and the X socket folder mounted in it.
# leaveDebian13Root: ends what runs in the roots, unmounts all and lets another run have the cached
#   root (the caller's exit trap calls it too).

debian13Cache=${KRL_DEBIAN13_CACHE:-/var/cache/kestrin-launcher-tests/debian13}
debian13Mounts=()
debian13Roots=()

# mountSystemInto ROOT FOLDER...: the host's FOLDERs (proc mounted afresh) at the same place in ROOT.
mountSystemInto() {
    local root=$1 dir
    shift
    debian13Roots+=("$root")
    for dir in "$@"; do
        [ "$dir" = proc ] || [ -d "/$dir" ] || continue
        mkdir -p "$root/$dir"
        if [ "$dir" = proc ]; then
            mount -t proc proc "$root/proc" || return 1
        else
            mount --bind "/$dir" "$root/$dir" || return 1
        fi
        debian13Mounts+=("$root/$dir")
    done
}

# Programs left running in a root would keep its mounts busy.
endProgramsInRoots() {
    local root link pid
    for root in "${debian13Roots[@]}"; do
        for _ in $(seq 50); do
            local left=no
            for link in /proc/[0-9]*/root; do
                [ "$(readlink "$link" 2>/dev/null)" = "$root" ] || continue
                pid=${link#/proc/}
                kill -KILL "${pid%/root}" 2>/dev/null && left=yes
            done
            [ $left = yes ] || break
            sleep 0.1
        done
    done
}

unmountRoots() {
    endProgramsInRoots
    local i
    for ((i = ${#debian13Mounts[@]} - 1; i >= 0; i--)); do
        umount "${debian13Mounts[i]}" 2>/dev/null || umount -l "${debian13Mounts[i]}" || true
    done
    debian13Mounts=()
    debian13Roots=()
}

leaveDebian13Root() {
    unmountRoots
    [ -z "${debian13Lock:-}" ] || exec {debian13Lock}>&-
    debian13Lock=""
}

# inRoot ROOT COMMAND...: COMMAND in ROOT, as root, with a plain environment.
inRoot() {
    local root=$1
    shift
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# The cached root, with DEB's dependencies; log lines go to LOG.
debian13Base() {
    local deb=$1 log=$2 base=$debian13Cache/root depends
    depends=$(dpkg-deb -f "$deb" Depends)
    # Two runs on one machine take the cached root one after the other: it changes only while
    # no overlay uses it.
    mkdir -p "$debian13Cache"
    exec {debian13Lock}>"$debian13Cache/lock"
    flock "$debian13Lock"
    # A root that a run left mounted is not deleted with what is mounted in it.
    if grep -q " $debian13Cache/" /proc/mounts; then
        echo "something is mounted under $debian13Cache" >&2
        return 1
    fi
    if [ ! -f "$debian13Cache/made" ]; then
        rm -rf --one-file-system "$base"
        mkdir -p "$debian13Cache/debs"
        debootstrap --variant=minbase --cache-dir="$debian13Cache/debs" trixie "$base" \
            http://deb.debian.org/debian >>"$log" 2>&1 || { tail -20 "$log" >&2 && return 1; }
        : >"$debian13Cache/made"
    fi
    if [ "$(cat "$debian13Cache/depends" 2>/dev/null)" != "$depends" ]; then
        mountSystemInto "$base" proc dev dev/pts || return 1
        local apt=(apt-get -y -qq --no-install-recommends)
        { inRoot "$base" "${apt[@]}" update && inRoot "$base" "${apt[@]}" satisfy "$depends" &&
            inRoot "$base" apt-get clean; } >>"$log" 2>&1 || { tail -20 "$log" >&2 && return 1; }
        unmountRoots
        echo "$depends" >"$debian13Cache/depends"
    fi
}

enterDebian13Root() {
    local deb=$1 top=$2/debian13
    mkdir -p "$top/upper" "$top/work" "$top/root"
    debian13Base "$deb" "$2/debian13.log" || return 1
    mount -t overlay overlay \
        -o "lowerdir=$debian13Cache/root,upperdir=$top/upper,workdir=$top/work" "$top/root" ||
        return 1
    debian13Mounts+=("$top/root")
    debian13=$top/root
    mountSystemInto "$debian13" proc sys dev dev/pts dev/shm tmp/.X11-unix
}
