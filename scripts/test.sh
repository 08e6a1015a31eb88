#!/usr/bin/env bash
# Sets up, builds and runs every test, once built with GCC in build/ and once with Clang in
# build-clang/: each compiler warns about faults the other lets pass. The fuzz target is built
# in build-fuzz/ and, when CI is set, runs for a fixed time from its seed corpus.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cmake -S . -B build-clang "${buildOptions[@]}" -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
cmake --build build-clang
bash scripts/check_layers.sh
for tree in build build-clang; do
    echo "Tests built in $tree:"
    ctest --test-dir "$tree" --output-on-failure -j"$(nproc)"
done

installMissingPackages "${packagingPackages[@]}"
echo "The Debian package made from build/:"
bash scripts/check_package.sh build

cmake -S . -B build-fuzz "${buildOptions[@]}" -DCMAKE_CXX_COMPILER=clang++-16 -DPICBATCH_FUZZ=ON \
    -DPICBATCH_TESTS=OFF >/dev/null
cmake --build build-fuzz --target child_output_fuzz
if [[ -n "${CI:-}" ]]; then
    echo "Fuzzing the child's output for ${FUZZ_SECONDS:-20} s:"
    # New inputs go to a scratch folder, so the seed corpus stays as it is committed.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    build-fuzz/child_output_fuzz -max_total_time="${FUZZ_SECONDS:-20}" -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ "$scratch" fuzz/corpus/child_output 2>&1 |
        grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done|==[0-9]+==|SUMMARY)|breach|crash-'
    # A crash or breach ends the fuzzer with a failing status, which pipefail passes on.
fi
