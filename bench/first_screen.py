#!/usr/bin/env python3
"""Start-up time of picbatch to its first full screen: from the fork that execs it on a
pseudo-terminal of 80 x 25 to the moment the first question has been written there. Side by
side, the same for printf writing that question alone, which is what starting any program on a
pseudo-terminal costs.

Usage: bench/first_screen.py [path/to/picbatch] [runs]
Runs both in turn `runs` times and prints the median and the fastest of each."""

import os
import statistics
import sys
import time

# The shared module beside this script, imported without leaving compiled files in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402

program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/picbatch")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
question = b"(I)nserting"
env = dict(os.environ, TERM="xterm-256color")


def time_to_question(argv, keys_to_end):
    start = time.perf_counter()
    session = PtySession(argv, env=env)
    session.read_until(question)
    elapsed = time.perf_counter() - start
    session.send(keys_to_end)
    session.close()
    return elapsed


times = {"picbatch": [], "printf": []}
for _ in range(runs):
    times["picbatch"].append(time_to_question([program], b"\x1b"))
    times["printf"].append(time_to_question(["/usr/bin/printf", question.decode()], b""))

print("runs:        %d of each, in turn" % runs)
for name, values in times.items():
    print("%-12s median %.2f ms, fastest %.2f ms"
          % (name + ":", statistics.median(values) * 1000, min(values) * 1000))
