#!/usr/bin/env python3
"""CPU time picbatch takes while it waits: at the first question, then paused (Ctrl-Alt-S) at
that question, each for the same number of seconds, side by side in one session on a
pseudo-terminal of 80 x 25. The figures are the process's own counters in /proc: CPU time of
all its threads (schedstat, in nanoseconds) and the times it woke up (context switches).

Usage: bench/idle_cpu.py [path/to/picbatch] [seconds]"""

import glob
import os
import sys
import time

# The shared module beside this script, imported without leaving compiled files in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402

program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/picbatch")
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
pause_key = b"\x1b\x13"


def counters(pid):
    cpu_ns = wakeups = 0
    for task in glob.glob("/proc/%d/task/*" % pid):
        with open(task + "/schedstat") as f:
            cpu_ns += int(f.read().split()[0])
        with open(task + "/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    wakeups += int(line.split()[1])
    return cpu_ns, wakeups


def measure(pid):
    # A moment to settle first, so that drawing the screen is not counted.
    time.sleep(0.5)
    cpu_before, wakeups_before = counters(pid)
    time.sleep(seconds)
    cpu_after, wakeups_after = counters(pid)
    return (cpu_after - cpu_before) / 1e6, wakeups_after - wakeups_before


session = PtySession([program], env=dict(os.environ, TERM="xterm-256color"))
session.read_until(b"(I)nserting")
print("start-up took %.1f ms CPU" % (counters(session.pid)[0] / 1e6))
results = {"at the question": measure(session.pid)}
session.send(pause_key)
results["paused"] = measure(session.pid)
# The key that ends a pause is not taken as input: an E answered now would mean the pause
# was never on, and the figures above were not taken while paused.
session.send(b"E")
if session.appears(b"DOOMPIC)?", 0.5):
    raise SystemExit("the pause key did not pause the program")
session.send(b"\x1b")
session.close()

print("each for %g s" % seconds)
for state, (cpu_ms, wakeups) in results.items():
    print("%-16s %.3f ms CPU (%.4f %%), %d wake-ups" % (state + ":", cpu_ms,
                                                       cpu_ms / (10 * seconds), wakeups))
