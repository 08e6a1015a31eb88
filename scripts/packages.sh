#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet, with apt-get as
# root or through sudo. Quiet when nothing is missing. With aptLog set, apt's own output goes
# to that file instead of the terminal. Sourced by the scripts that build.
installMissingPackages() {
    local missing=() package sudo=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}" | fold -s -w 80 >&2
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    local log=${aptLog:-/dev/stderr}
    if ! { "${sudo[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; } \
        >>"$log" 2>&1; then
        [[ $log == /dev/stderr ]] || tail -n 20 "$log" >&2
        echo "Installing ${missing[*]} failed" >&2
        return 1
    fi
}

# What building the two programs needs.
programPackages=(g++ cmake ninja-build pkg-config libvterm-dev libgif-dev libspng-dev)
# What the tests add: the second compiler (Debian's default clang lacks std::source_location),
# its fuzzing runtime, the test frameworks, the game data of the round trip over every
# picture of a real WAD, the PNG tools that dmgraph's PNGs are checked against (netpbm's
# pngtopam and pnmtopng, pngcheck), and what lets the game itself judge a PWAD's pictures:
# its engine, dsda-doom, a virtual X display for it to draw on (xvfb) and the screenshot
# tool xwd (in x11-apps).
testPackages=(clang-16 libclang-rt-16-dev libgtest-dev libgmock-dev freedoom netpbm pngcheck
    dsda-doom xvfb x11-apps)
# What making and checking the Debian package adds: dpkg-shlibdeps, which names the library
# packages the programs need; file, with which the package generator finds the programs among
# the files it packs; man, which reads the manual pages as a user would; and lintian, which
# checks the package as Debian checks its own.
packagingPackages=(dpkg-dev file man-db lintian)

# What scripts/bench.sh adds: the timing tools, Google Benchmark and deutex, the reference a
# whole list in one dmgraph run is timed against. The game data stay
# optional: without the freedoom package the script builds its own WADs.
benchPackages=(hyperfine libbenchmark-dev time python3 deutex)
