#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing, then configures and
# builds into build/ with the system's c++ (GCC on Debian). Sourced by run.sh and test.sh;
# test.sh builds a second tree with the same buildOptions.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# clang-16 for the second build of the tests: Debian's default clang lacks std::source_location.
# libclang-rt-16-dev holds its libFuzzer, for the fuzz target.
packages=(g++ clang-16 libclang-rt-16-dev cmake ninja-build pkg-config libvterm-dev libgtest-dev
          libgmock-dev libgif-dev)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

werror=OFF
[[ -n "${CI:-}" ]] && werror=ON
buildOptions=(-G Ninja -DPICBATCH_WERROR="$werror")
cmake -S . -B build "${buildOptions[@]}" >/dev/null
cmake --build build
