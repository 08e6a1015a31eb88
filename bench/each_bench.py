#!/usr/bin/env python3
"""A whole WAD's pictures in one dmgraph run (--each), against Debian's deutex and against one
dmgraph per picture, in paired rounds, each pair's two runs one after the other.

Usage: bench/each_bench.py WAD DMGRAPH [--rounds R] [--insert-rounds R]

Rows: every picture, flat and raw screen of the WAD (the list dmgraph --list writes) to PNG
with `dmgraph --each LIST -e DIR --format png`, against one
`deutex -png -graphics -sprites -patches -flats -extract` of the same lumps, each run into a
fresh directory; the same to GIF (`-gif`); and all of them put back from GIF with one
`dmgraph --each LIST -s DIR` against a shell loop of one `dmgraph NAME -s DIR/NAME.GIF` per
entry, each run on a fresh copy of the WAD. The order within a pair turns with each round.
Printed: each round's times and ratio, the median of the ratios and the best times' ratio.
Then a cross-check of the pixels: deutex's PNGs, inserted with dmgraph --each into a copy of
the WAD, must give back every lump byte for byte (deutex writes a flat all of index 247, such
as DUMMY2, as transparent, which a flat cannot hold: told as that entry's failure)."""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("wad")
parser.add_argument("dmgraph")
parser.add_argument("--rounds", type=int, default=7)
parser.add_argument("--insert-rounds", type=int, default=3)
options = parser.parse_args()

deutex = shutil.which("deutex") or "/usr/games/deutex"
dmgraph = os.path.abspath(options.dmgraph)
work = tempfile.mkdtemp(prefix="picbatch-each-")
wad = os.path.join(work, "doom2.wad")
shutil.copyfile(options.wad, wad)
# deutex wants its IWAD under one of the game's own names, in a directory it is told.
env = dict(os.environ, DMGRAPH_WAD=wad)
listing = subprocess.run([dmgraph, "--list"], env=env, check=True, capture_output=True).stdout
names = listing.decode("latin-1").split("\r\n")[:-1]
with open(os.path.join(work, "ALL.DIR"), "wb") as out:
    out.write(listing)
print(f"{len(names)} lumps listed from {options.wad}; every run's output checked by its count")


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.mkdir(path)
    return path


def timed(argv, cwd=work, environment=env):
    start = time.perf_counter()
    subprocess.run(argv, cwd=cwd, env=environment, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def files_under(path):
    return sum(len(files) for _, _, files in os.walk(path))


def each_extract(form):
    out = fresh(os.path.join(work, "each"))
    seconds = timed([dmgraph, "--each", "ALL.DIR", "-e", out, "--format", form])
    assert files_under(out) == len(names), files_under(out)
    return seconds


def deutex_extract(form):
    out = fresh(os.path.join(work, "deutex"))
    seconds = timed([deutex, "-doom2", work, "-" + form, "-graphics", "-sprites", "-patches",
                     "-flats", "-extract", wad], cwd=out)
    assert files_under(out) == len(names) + 1, files_under(out)  # and its wadinfo.txt
    return seconds


def paired(label, first, second, rounds):
    ratios, firsts, seconds = [], [], []
    for round_ in range(rounds):
        if round_ % 2 == 0:
            a = first()
            b = second()
        else:
            b = second()
            a = first()
        firsts.append(a)
        seconds.append(b)
        ratios.append(a / b)
        print(f"  round {round_ + 1}: {a:.3f} s against {b:.3f} s, ratio {a / b:.3f}")
    print(f"{label}: median ratio {statistics.median(ratios):.3f}; best times {min(firsts):.3f} s "
          f"against {min(seconds):.3f} s, ratio {min(firsts) / min(seconds):.3f}")


for form in ("png", "gif"):
    paired(f"to {form.upper()}, dmgraph --each against deutex -{form}",
           lambda: each_extract(form), lambda: deutex_extract(form), options.rounds)

pics = fresh(os.path.join(work, "pics"))
subprocess.run([dmgraph, "--each", "ALL.DIR", "-e", pics], cwd=work, env=env, check=True)
copy = os.path.join(work, "copy.wad")
copy_env = dict(env, DMGRAPH_WAD=copy)
loop = ("while IFS= read -r name; do \"$0\" \"${name%$'\\r'}\" -s "
        "\"pics/${name%$'\\r'}.GIF\" || exit; done < ALL.DIR")


def fresh_copy():
    shutil.copyfile(wad, copy)
    os.sync()


def each_insert():
    fresh_copy()
    return timed([dmgraph, "--each", "ALL.DIR", "-s", "pics"], environment=copy_env)


def single_inserts():
    fresh_copy()
    return timed(["bash", "-c", loop, dmgraph], environment=copy_env)


paired(f"all {len(names)} put back, one dmgraph --each -s against {len(names)} single inserts",
       each_insert, single_inserts, options.insert_rounds)


def lumps_of(path):
    with open(path, "rb") as f:
        data = f.read()
    count, offset = struct.unpack_from("<ii", data, 4)
    entries = [struct.unpack_from("<ii8s", data, offset + 16 * i) for i in range(count)]
    return [(name, data[at:at + size]) for at, size, name in entries]


out = fresh(os.path.join(work, "deutex"))
subprocess.run([deutex, "-doom2", work, "-png", "-graphics", "-sprites", "-patches", "-flats",
                "-extract", wad], cwd=out, check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
fresh_copy()
for kind in sorted(os.listdir(out)):
    folder = os.path.join(out, kind)
    if not os.path.isdir(folder):
        continue
    entries = "".join(name[:-4] + "\r\n" for name in sorted(os.listdir(folder)))
    result = subprocess.run([dmgraph, "--each", "-", "-s", folder, "--format", "png"],
                            input=entries.encode("latin-1"), env=copy_env, capture_output=True)
    print(f"deutex's {kind}: {result.stderr.decode().strip()}")
same = sum(a == b for a, b in zip(lumps_of(wad), lumps_of(copy)))
print(f"cross-check: {same} of {len(lumps_of(wad))} entries byte for byte as in the WAD")
shutil.rmtree(work)
