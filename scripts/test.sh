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
