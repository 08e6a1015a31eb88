#!/usr/bin/env python3
"""Per-entry cost of a batch run against a compiled do-nothing dmgraph, side by side with the
shell loop a user would write for the same list, both on a pseudo-terminal of 80 x 25.

Usage: bench/tool_start.py [path/to/picbatch] [entries] [rounds]
Runs both `rounds` times in turn, takes the fastest of each, and prints the time per entry
of both and their ratio, and the median of the rounds' own ratios, which a busy machine
sways less than either best time."""

import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/picbatch")
entries = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3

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


def on_pty(argv):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(work)
        os.execve(argv[0], argv, env)
    return pid, fd


class Output:
    def __init__(self, fd):
        self.fd = fd
        self.data = bytearray()
        self.searched = 0

    # Only the bytes not yet searched are searched again, so that a long run's output does not
    # make the reader the slow side.
    def found(self, marker):
        at = self.data.find(marker, max(0, self.searched - len(marker)))
        self.searched = len(self.data)
        if at < 0:
            return False
        self.searched = 0
        del self.data[: at + len(marker)]
        return True

    def read_until(self, marker, timeout=600):
        deadline = time.time() + timeout
        while not self.found(marker):
            if time.time() > deadline:
                raise SystemExit("timed out waiting for %r" % marker)
            ready, _, _ = select.select([self.fd], [], [], 1)
            if ready:
                try:
                    self.data.extend(os.read(self.fd, 1 << 16))
                except OSError:
                    return False
        return True


def shell_loop():
    loop = 'while read n; do dmgraph "$n" -s "$n.PPM"; done < names; echo LOOP-DONE'
    start = time.perf_counter()
    pid, fd = on_pty(["/bin/sh", "-c", loop])
    Output(fd).read_until(b"LOOP-DONE")
    elapsed = time.perf_counter() - start
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed / entries


def batch_run():
    pid, fd = on_pty([program])
    out = Output(fd)
    out.read_until(b"(I)nserting")
    os.write(fd, b"I")
    out.read_until(b"DOOMPIC)?")
    os.write(fd, b"\r")
    out.read_until(b"WAD)?")
    os.write(fd, b"BENCH\r")
    out.read_until(b"format?")
    start = time.perf_counter()
    os.write(fd, b"P")
    out.read_until(b"encountered.")
    elapsed = time.perf_counter() - start
    out.read_until(b"(I)nserting", timeout=30)
    os.write(fd, b"\x1b")
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed / entries


shell_times, batch_times = [], []
for _ in range(rounds):
    shell_times.append(shell_loop())
    batch_times.append(batch_run())
shutil.rmtree(work)

shell, batch = min(shell_times), min(batch_times)
print("entries:                 %d, best of %d rounds" % (entries, rounds))
print("shell loop per entry:    %.3f ms" % (shell * 1000))
print("picbatch per entry:      %.3f ms" % (batch * 1000))
print("ratio:                   %.2f" % (batch / shell))
paired = sorted(b / s for s, b in zip(shell_times, batch_times))
print("median ratio of rounds:  %.2f" % paired[len(paired) // 2])
