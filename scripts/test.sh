#!/usr/bin/env bash
# Sets up, builds and runs every test, once built with GCC in build/ and once with Clang in
# build-clang/: each compiler warns about faults the other lets pass.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cmake -S . -B build-clang "${buildOptions[@]}" -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
cmake --build build-clang
bash scripts/check_layers.sh
for tree in build build-clang; do
    echo "Tests built in $tree:"
    ctest --test-dir "$tree" --output-on-failure -j"$(nproc)"
done
