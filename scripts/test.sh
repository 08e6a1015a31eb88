#!/usr/bin/env bash
# Sets up and runs every test there is, then gives one verdict. Installs the packages it
# misses; builds everything with GCC in build/ and with Clang in build-clang/ (each compiler
# warns about faults the other lets pass) and runs the whole suite in both; checks the layers
# and the Debian package made from build/; runs the whole suite again with the sanitizers,
# built by each compiler (build-asan/, build-asan-clang/); builds the fuzz targets in
# build-fuzz/ and runs them side by side for FUZZ_SECONDS (20) each.
#
# Each step prints one short line; its whole output is kept in build-logs/, and a failure
# shows the part of it that tells why. A skipped test fails the run: a test that cannot run
# here proves nothing here. Exits 0 only when the last line says "passed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
started=$SECONDS
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
verdict=()
failures=0

# One line of the verdict block; a problem counts against the run.
record() { verdict+=("$(printf '  %-17s %s' "$1" "$2")"); }
problem() {
    record "$1" "FAILED: $2"
    failures=$((failures + 1))
}
duration() { printf '%d min %d s' $(($1 / 60)) $(($1 % 60)); }

finish() {
    echo
    echo "Verdict"
    record time "$(duration $((SECONDS - started)))"
    printf '%s\n' "${verdict[@]}"
    if ((failures == 0)); then
        echo "passed"
        exit 0
    fi
    echo "FAILED"
    exit 1
}

# Runs a command with all its output in build-logs/NAME.log; on failure shows the log's end.
logged() {
    local name=$1
    shift
    "$@" >"$logs/$name.log" 2>&1 && return 0
    local status=$?
    echo "  failed with status $status; the end of $logs/$name.log:"
    tail -n 40 "$logs/$name.log" | sed 's/^/  | /'
    return $status
}

werror=OFF
[[ -n ${CI:-} ]] && werror=ON
buildOptions=(-G Ninja -DPICBATCH_WERROR="$werror")
sanitizerOptions=(-DPICBATCH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1")
clang=(-DCMAKE_CXX_COMPILER=clang++-16)

# Configures and builds one tree; its name says which in the log.
buildTree() {
    local tree=$1 what=$2 begun=$SECONDS
    shift 2
    if logged "$tree-build" bash -c 'cmake -S . -B "$0" "$@" && cmake --build "$0"' \
        "$tree" "$@"; then
        echo "$tree/: built with $what in $((SECONDS - begun)) s"
        return 0
    fi
    problem "$tree" "does not build (build-logs/$tree-build.log)"
    return 1
}

# Judges a finished ctest run of one tree from its log: passed/total, skipped and failed tests
# by name, and the output of each failed one.
judgeTests() {
    local tree=$1 status=$2
    local log=$logs/$tree-tests.log
    local total failed skipped names
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -1)
    failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -1)
    skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
    if [[ -z $total || -z $failed ]]; then
        echo "  ctest gave no summary; the end of $log:"
        tail -n 40 "$log" | sed 's/^/  | /'
        problem "$tree" "ctest gave no summary ($log)"
        return
    fi
    local passed=$((total - failed - skipped))
    echo "$tree/: $passed of $total tests passed, $failed failed, $skipped skipped"
    if ((failed > 0)); then
        # ctest prints a failed test's output right after its result line, up to the next one.
        awk '/^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/) }
             show { gsub(/ \.\.\.+ */, " ... "); print "  | " $0 }' "$log" | head -n 400
        sed -n '/^The following tests FAILED:/,/^$/p' "$log" | sed 's/^/  /'
    fi
    if ((skipped > 0)); then
        echo "  skipped:"
        sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/  - \1/p' "$log"
    fi
    # The round trip over a real WAD is named, so that the verdict shows it ran.
    local integration
    integration=$(sed -nE \
        's/^ *integration *= *([0-9.]+) sec\*proc \(([0-9]+) (tests?)\)$/\2 integration \3 in \1 s/p' \
        "$log")
    if ((failed == 0 && skipped == 0 && status == 0)); then
        record "$tree" "$passed/$total tests passed${integration:+; $integration}"
    else
        problem "$tree" "$passed/$total tests passed, $failed failed, $skipped skipped"
    fi
}

runTests() {
    local tree=$1 status=0
    ctest --test-dir "$tree" --output-on-failure -j"$(nproc)" >"$logs/$tree-tests.log" 2>&1 ||
        status=$?
    judgeTests "$tree" "$status"
}

echo "Packages:"
if aptLog=$logs/apt.log installMissingPackages "${programPackages[@]}" "${testPackages[@]}" \
    "${packagingPackages[@]}"; then
    echo "  every package the tests need is installed"
else
    problem packages "cannot install what the tests need ($logs/apt.log)"
    finish
fi

# The GCC and Clang trees, their layers, their suites and the package.
buildTree build GCC "${buildOptions[@]}" -DPICBATCH_TESTS=ON && runTests build
buildTree build-clang "Clang 16" "${buildOptions[@]}" "${clang[@]}" && runTests build-clang

if logged layers bash scripts/check_layers.sh; then
    record layers "every include follows the layer map"
else
    problem layers "an include breaks the layer map ($logs/layers.log)"
fi

if [[ -x build/picbatch ]] && logged package bash scripts/check_package.sh build; then
    record package "$(basename build/picbatch_*.deb) made and checked"
else
    problem package "the Debian package is faulty ($logs/package.log)"
fi

# The whole suite again with ASan and UBSan, built by each compiler; the code under test at
# -O1 keeps the runs fast while the reports still point at the right lines (the test code
# itself builds at -O0, see tests/CMakeLists.txt). Any report ends the process that made it: a
# test's own fails its test, and one from a program a test started is picked up by the test
# from the folder its options send it to.
sanitizerTrees=()
buildTree build-asan "GCC, ASan and UBSan" "${buildOptions[@]}" "${sanitizerOptions[@]}" &&
    sanitizerTrees+=(build-asan)
buildTree build-asan-clang "Clang 16, ASan and UBSan" "${buildOptions[@]}" \
    "${sanitizerOptions[@]}" "${clang[@]}" && sanitizerTrees+=(build-asan-clang)
asanOptions=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
asanOptions+=:check_initialization_order=1:strict_init_order=1
# Side by side: most of each run is the one long round-trip test, which uses a single core.
declare -A sanitizerRuns
for tree in "${sanitizerTrees[@]}"; do
    ASAN_OPTIONS=$asanOptions UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$tree" --output-on-failure -j"$(nproc)" >"$logs/$tree-tests.log" 2>&1 &
    sanitizerRuns[$tree]=$!
done
for tree in "${sanitizerTrees[@]}"; do
    status=0
    wait "${sanitizerRuns[$tree]}" || status=$?
    judgeTests "$tree" "$status"
done

fuzzTargets=(child_output key_decoder list_item list_name console_print wad_directory picture_lump
    flat ppm gif png)
# The PNG target fuzzes libspng too, built under the fuzzer from Debian's source package; the
# unpacked source stays in build-fuzz/ for the next run.
fuzzOptions=(-DPICBATCH_FUZZ=ON -DPICBATCH_TESTS=OFF -DCMAKE_C_COMPILER=clang-16)
if spngSource=$(bash scripts/fetch_spng_source.sh build-fuzz/libspng-source 2>"$logs/spng-source.log")
then
    fuzzOptions+=(-DPICBATCH_FUZZ_SPNG_SOURCE="$spngSource")
else
    problem libspng "no source package to fuzz it with ($logs/spng-source.log)"
fi
if buildTree build-fuzz "Clang 16, the fuzzer and the sanitizers" "${buildOptions[@]}" \
    "${clang[@]}" "${fuzzOptions[@]}"; then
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
            "fuzz/corpus/$target" >"$logs/fuzz-$target.log" 2>&1 &
        fuzzers[$target]=$!
    done
    crashed=()
    runs=0
    for target in "${fuzzTargets[@]}"; do
        log=$logs/fuzz-$target.log
        if wait "${fuzzers[$target]}"; then
            executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
            runs=$((runs + ${executed:-0}))
            printf '  %-14s %12s runs\n' "$target" "$executed"
        else
            echo "  $target: crashed"
            grep -E '^(==[0-9]+==|SUMMARY|breach)|Test unit written' "$log" | head -20 |
                sed 's/^/  | /'
            crashed+=("$target")
        fi
    done
    if ((${#crashed[@]} == 0)); then
        record fuzz "${#fuzzTargets[@]} targets, $seconds s each: $runs runs, none crashed"
    else
        problem fuzz "${crashed[*]} crashed (build-fuzz/<target>-crash-*)"
    fi
fi

finish
