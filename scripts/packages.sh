#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet, with apt-get as
# root or through sudo. Quiet when nothing is missing. Sourced by setup.sh and run.sh.
installMissingPackages() {
    local missing=() package sudo=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}" >&2
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# What building the two programs needs.
programPackages=(g++ cmake ninja-build pkg-config libvterm-dev libgif-dev)
# What the tests add: the second compiler (Debian's default clang lacks std::source_location),
# its fuzzing runtime, and the test frameworks.
testPackages=(clang-16 libclang-rt-16-dev libgtest-dev libgmock-dev)
# What making and checking the Debian package adds: dpkg-shlibdeps, which names the library
# packages the programs need, and man, which reads the manual pages as a user would.
packagingPackages=(dpkg-dev man-db)

# What scripts/bench.sh adds: the timing tools and Google Benchmark. The game data stay
# optional: without the freedoom package the script builds its own WADs.
benchPackages=(hyperfine libbenchmark-dev time python3)
