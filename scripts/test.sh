#!/usr/bin/env bash
# Sets up, builds and runs every test, once built with GCC in build/ and once with Clang in
# build-clang/: each compiler warns about faults the other lets pass. The fuzz targets are built
# in build-fuzz/ and, when CI is set, run side by side for a fixed time from their seed corpora.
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
fuzzTargets=(child_output key_decoder list_item list_name console_print wad_directory picture_lump
    flat ppm gif)
cmake --build build-fuzz --target "${fuzzTargets[@]/%/_fuzz}"
if [[ -n "${CI:-}" ]]; then
    seconds=${FUZZ_SECONDS:-20}
    echo "Fuzzing ${#fuzzTargets[@]} targets at once for $seconds s each:"
    # New inputs go to a scratch folder, so the seed corpora stay as they are committed; a
    # crash is kept in build-fuzz/ under the target's name.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    declare -A fuzzers
    for target in "${fuzzTargets[@]}"; do
        mkdir "$scratch/$target"
        build-fuzz/"$target"_fuzz -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$PWD/build-fuzz/$target-" "$scratch/$target" \
            "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 &
        fuzzers[$target]=$!
    done
    failed=()
    for target in "${fuzzTargets[@]}"; do
        log="$scratch/$target.log"
        if wait "${fuzzers[$target]}"; then
            echo "  $target: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") executions"
        else
            echo "  $target: crashed"
            grep -E '^(==[0-9]+==|SUMMARY|breach)|Test unit written' "$log" | head -20
            failed+=("$target")
        fi
    done
    ((${#failed[@]} == 0)) || { echo "Fuzzing found crashes in: ${failed[*]}"; exit 1; }
fi
