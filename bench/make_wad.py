#!/usr/bin/env python3
"""Builds a WAD of about the given size for the benchmarks, the way a user would grow one: a
PWAD holding only a palette, into which dmgraph inserts a 320 x 200 picture as TITLEPIC and
then under new names until the file is large enough, and which dmgraph --compact then rids of
the old directories the inserts left behind.

Usage: bench/make_wad.py OUT MEGABYTES DMGRAPH [WAD to take the palette from]
Without a WAD to take it from, the palette is 3-3-2 bits of red, green and blue, which holds
no cyan, so that pictures come out with their transparent colour."""

import os
import struct
import subprocess
import sys

out, megabytes, dmgraph = sys.argv[1], float(sys.argv[2]), os.path.abspath(sys.argv[3])
palette_source = sys.argv[4] if len(sys.argv) > 4 else None


def playpal_of(path):
    with open(path, "rb") as f:
        data = f.read()
    count, directory = struct.unpack_from("<ii", data, 4)
    for at in range(directory, directory + 16 * count, 16):
        offset, size, name = struct.unpack_from("<ii8s", data, at)
        if name.rstrip(b"\0").upper() == b"PLAYPAL":
            return data[offset : offset + 768]
    raise SystemExit("%s has no PLAYPAL" % path)


# The bytes the WAD will have once compacted: header, lumps and one directory.
def live_size(path):
    with open(path, "rb") as f:
        count, directory = struct.unpack("<ii", f.read(12)[4:])
        f.seek(directory)
        entries = f.read(16 * count)
    lumps = sum(struct.unpack_from("<i", entries, at)[0] for at in range(4, 16 * count, 16))
    return 12 + lumps + 16 * count


def three_three_two():
    return bytes(c for i in range(256) for c in (i & 0xE0, (i << 3) & 0xE0, (i << 6) & 0xC0))


palette = playpal_of(palette_source) if palette_source else three_three_two()
with open(out, "wb") as f:
    f.write(struct.pack("<4sii", b"PWAD", 1, 12 + len(palette)) + palette)
    f.write(struct.pack("<ii8s", 12, len(palette), b"PLAYPAL"))

picture = out + ".ppm"
with open(picture, "wb") as f:
    f.write(b"P6 320 200 255\n")
    f.write(bytes(c for y in range(200) for x in range(320) for c in (x % 256, y, (x ^ y) % 256)))

env = dict(os.environ, DMGRAPH_WAD=out)
names = ["TITLEPIC"] + ["PIC%05d" % n for n in range(1, 100000)]
for name in names:
    if live_size(out) >= megabytes * 1e6:
        break
    subprocess.run([dmgraph, name, "-s", picture], env=env, check=True)
subprocess.run([dmgraph, "--compact"], env=env, check=True)
os.remove(picture)
print("%s: %.1f MB, %d pictures" % (out, os.path.getsize(out) / 1e6, names.index(name)))
