#!/usr/bin/env python3
"""Per-entry cost of a batch run against a compiled do-nothing dmgraph, side by side with the
shell loop a user would write for the same list, both on a pseudo-terminal of 80 x 25.

Usage: bench/tool_start.py [path/to/picbatch] [entries] [rounds] [path/to/another/picbatch...]
Runs the loop and each program `rounds` times in turn, takes the fastest of each, and prints
the time per entry of each and their ratio to the loop, and the median of the rounds' own
ratios, which a busy machine sways less than either best time. More than one picbatch (an
older build beside a newer) are compared in the same rounds."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no compiled module left in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402

programs = [os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/picbatch")]
entries = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
programs += [os.path.abspath(other) for other in sys.argv[4:]]

work = tempfile.mkdtemp(prefix="picbatch-tool-start-")
source = os.path.join(work, "dmgraph.c")
with open(source, "w") as f:
    f.write("int main(void) { return 0; }\n")
subprocess.run(["cc", "-O2", "-o", os.path.join(work, "dmgraph"), source], check=True)
names = ["PIC%d" % i for i in range(entries)]
with open(os.path.join(work, "BENCH.DIR"), "w", newline="") as f:
    f.write("".join(n + "\r\n" for n in names))
with open(os.path.join(work, "names"), "w") as f:
    f.write("".join(n + "\n" for n in names))
env = dict(os.environ, PATH=work + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
           TERM="xterm-256color")
env.pop("COMSPEC", None)


def shell_loop():
    loop = 'while read n; do dmgraph "$n" -s "$n.PPM"; done < names; echo LOOP-DONE'
    start = time.perf_counter()
    session = PtySession(["/bin/sh", "-c", loop], cwd=work, env=env)
    session.read_until(b"LOOP-DONE", timeout=600)
    elapsed = time.perf_counter() - start
    session.close()
    return elapsed / entries


def batch_run(program):
    session = PtySession([program], cwd=work, env=env)
    session.read_until(b"(I)nserting")
    session.send(b"I")
    session.read_until(b"DOOMPIC)?")
    session.send(b"\r")
    session.read_until(b"WAD)?")
    session.send(b"BENCH\r")
    session.read_until(b"format?")
    start = time.perf_counter()
    session.send(b"P")
    session.read_until(b"encountered.", timeout=600)
    elapsed = time.perf_counter() - start
    session.read_until(b"(I)nserting", timeout=30)
    session.send(b"\x1b")
    session.close()
    return elapsed / entries


shell_times, batch_times = [], {program: [] for program in programs}
for round in range(rounds):
    shell_times.append(shell_loop())
    # Each program in turn goes first after the loop, so that none always runs in its wake.
    turn = round % len(programs)
    for program in programs[turn:] + programs[:turn]:
        batch_times[program].append(batch_run(program))
shutil.rmtree(work)

shell = min(shell_times)
print("entries:                 %d, best of %d rounds" % (entries, rounds))
print("shell loop per entry:    %.3f ms" % (shell * 1000))
for program in programs:
    batch = min(batch_times[program])
    if len(programs) > 1:
        print(program)
    print("picbatch per entry:      %.3f ms" % (batch * 1000))
    print("ratio:                   %.2f" % (batch / shell))
    paired = sorted(b / s for s, b in zip(shell_times, batch_times[program]))
    print("median ratio of rounds:  %.2f" % paired[len(paired) // 2])
