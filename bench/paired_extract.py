#!/usr/bin/env python3
"""dmgraph's extraction of one picture against a do-nothing program, in paired runs in turn.

Usage: bench/paired_extract.py WAD DO_NOTHING DMGRAPH [DMGRAPH...] [--pairs N] [--rounds R]
       [--lumps TITLEPIC,TROOA1]

Each pair runs every given dmgraph once per lump (writing NAME-N.GIF into a scratch directory,
over the file its run before left, as a repeated extraction does) and the do-nothing program
once, one after the other; the order within a pair turns with each pair, so that neither
binary always runs first. A busy machine slows runs close in time alike, so the ratio within
a pair moves far less than any time of its own: the figures printed are the medians of the
pairs' ratios, each binary against the do-nothing program and each later binary against the
first. Every run is started with posix_spawn and timed from the spawn to the end of its
wait. `rounds` repeats the whole set, for a second look at how far the medians wander."""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("wad")
parser.add_argument("do_nothing")
parser.add_argument("dmgraphs", nargs="+")
parser.add_argument("--pairs", type=int, default=60)
parser.add_argument("--rounds", type=int, default=2)
parser.add_argument("--lumps", default="TITLEPIC,TROOA1")
options = parser.parse_args()

work = tempfile.mkdtemp(prefix="picbatch-paired-")
env = dict(os.environ, DMGRAPH_WAD=os.path.abspath(options.wad))
devnull = os.open(os.devnull, os.O_RDWR)


def timed(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, env,
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed" % " ".join(argv))
    return elapsed


lumps = options.lumps.split(",")
binaries = [os.path.abspath(b) for b in options.dmgraphs]
nothing = [os.path.abspath(options.do_nothing)]
# A file of its own for each binary, so that none writes over what another left.
commands = {(b, lump): [b, lump, "-e", os.path.join(work, "%s-%d.GIF" % (lump, number))]
            for number, b in enumerate(binaries) for lump in lumps}
for argv in commands.values():  # warm the page cache and leave a file to write over
    for _ in range(5):
        timed(argv)

print("%d processors, load average %s" % (os.cpu_count(), open("/proc/loadavg").read()[:14]))
for number in range(1, options.rounds + 1):
    times = {key: [] for key in commands}
    floor = []
    for pair in range(options.pairs):
        keys = list(commands)
        shift = pair % (len(keys) + 1)
        order = (keys + [None])[shift:] + (keys + [None])[:shift]
        for key in order:
            if key is None:
                floor.append(timed(nothing))
            else:
                times[key].append(timed(commands[key]))
    print("round %d, %d pairs: do-nothing median %.2f ms" %
          (number, options.pairs, statistics.median(floor) / 1e6))
    for lump in lumps:
        for b in binaries:
            run = times[(b, lump)]
            against = statistics.median(t / f for t, f in zip(run, floor))
            line = "  %-8s %s: median %.2f ms, against do-nothing %.2f" % (
                lump, b, statistics.median(run) / 1e6, against)
            if b != binaries[0]:
                first = times[(binaries[0], lump)]
                line += ", against the first %.2f" % statistics.median(
                    t / f for t, f in zip(run, first))
            print(line)
shutil.rmtree(work)
