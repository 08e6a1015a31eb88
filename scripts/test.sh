#!/usr/bin/env bash
# Sets up, builds and runs every test, once built with GCC in build/ and once with Clang in
# build-clang/: each compiler warns about faults the other lets pass. Then checks the Debian
# package made from build/, and runs the whole suite again with the sanitizers, built by each
# compiler (build-asan/, build-asan-clang/). The fuzz targets are built in build-fuzz/ and, when
# CI is set, run side by side for a fixed time from their seed corpora.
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

# The whole suite again with ASan and UBSan, built by each compiler; the code under test at -O1
# keeps the runs fast while the reports still point at the right lines (the test code itself
# builds at -O0, see tests/CMakeLists.txt). Any report ends the process that made it:
# a test's own fails its test, and one from a program a test started is picked up by the test
# from the folder its options send it to.
sanitizerTrees=(build-asan build-asan-clang)
sanitizerOptions=(-DPICBATCH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1")
cmake -S . -B build-asan "${buildOptions[@]}" "${sanitizerOptions[@]}" >/dev/null
cmake -S . -B build-asan-clang "${buildOptions[@]}" "${sanitizerOptions[@]}" \
    -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
for tree in "${sanitizerTrees[@]}"; do cmake --build "$tree"; done
asanOptions=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
asanOptions+=:check_initialization_order=1:strict_init_order=1
# Side by side: most of each run is the one long round-trip test, which uses a single core.
sanitizerRuns=()
for tree in "${sanitizerTrees[@]}"; do
    ASAN_OPTIONS=$asanOptions UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$tree" --output-on-failure -j"$(nproc)" >"$tree/sanitized-tests.log" 2>&1 &
    sanitizerRuns+=($!)
done
sanitizerStatus=0
for i in "${!sanitizerTrees[@]}"; do
    wait "${sanitizerRuns[$i]}" || sanitizerStatus=1
    echo "Tests built in ${sanitizerTrees[$i]}:"
    cat "${sanitizerTrees[$i]}/sanitized-tests.log"
done
((sanitizerStatus == 0))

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
