#!/usr/bin/env bash
# Installs what the benchmarks need, builds them into build-bench/ and runs every row of the
# table of docs/benchmarks.md, each after the command that gives it. Not part of CI: it takes
# a few minutes, and its figures mean something only on a quiet machine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
installMissingPackages "${programPackages[@]}" "${benchPackages[@]}"
cmake -S . -B build-bench -G Ninja -DPICBATCH_BENCHMARKS=ON -DPICBATCH_TESTS=OFF >/dev/null
cmake --build build-bench >/dev/null

# A fixed place, so that the commands printed are the table's word for word. It is kept
# afterwards, so that any one of them can be run again on its own.
work=/tmp/picbatch-bench
rm -rf "$work" && mkdir -p "$work"
show() {
    local word shown=()
    for word; do
        [[ $word == *' '* ]] && word="'$word'"
        shown+=("$word")
    done
    printf '\n$ %s\n' "${shown[*]}"
}
run() {
    show "$@"
    "$@"
}
peakMemory() {
    show /usr/bin/time -v "$@"
    /usr/bin/time -v "$@" 2>&1 >/dev/null | grep 'Maximum resident'
}

echo "$(nproc) processors:$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
freedoom=/usr/share/games/doom/freedoom2.wad
if [[ -f $freedoom ]]; then
    echo "The 28 MB WAD: a copy of $freedoom"
    cp "$freedoom" "$work/big.wad"
else
    echo "The 28 MB WAD: built with build-bench/dmgraph (no freedoom package)"
    python3 bench/make_wad.py "$work/big.wad" 28 build-bench/dmgraph
fi
python3 bench/make_wad.py "$work/small.wad" 1 build-bench/dmgraph "$work/big.wad"
# The inserts below sync the WAD: nothing of the copies may be left for them to write.
sync

run python3 bench/tool_start.py build-bench/picbatch
run python3 bench/batch_run.py build-bench/picbatch
run python3 bench/idle_cpu.py build-bench/picbatch 10
run build-bench/list_file_bench
run build-bench/first_screen_bench 400 build-bench/picbatch
run env DMGRAPH_WAD="$work/big.wad" hyperfine -N --warmup 20 --runs 200 \
    "build-bench/dmgraph TROOA1 -e $work/TROOA1.PNG"
# The picture the insert rows put back.
env DMGRAPH_WAD="$work/big.wad" build-bench/dmgraph TITLEPIC -e "$work/TITLEPIC.GIF"
run python3 bench/paired_extract.py "$work/big.wad" build-bench/do_nothing build-bench/dmgraph
run build-bench/extract_all_bench "$work/big.wad" gif
run python3 bench/each_bench.py "$work/big.wad" build-bench/dmgraph
run hyperfine -N --warmup 3 --runs 40 \
    "env DMGRAPH_WAD=$work/big.wad build-bench/dmgraph TITLEPIC -s $work/TITLEPIC.GIF" \
    "env DMGRAPH_WAD=$work/small.wad build-bench/dmgraph TITLEPIC -s $work/TITLEPIC.GIF"
peakMemory env DMGRAPH_WAD="$work/big.wad" build-bench/dmgraph TITLEPIC -e "$work/TITLEPIC.GIF"
peakMemory env DMGRAPH_WAD="$work/big.wad" build-bench/dmgraph TITLEPIC -s "$work/TITLEPIC.GIF"
peakMemory /bin/true
