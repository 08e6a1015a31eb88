#!/usr/bin/env python3
"""Memory of picbatch under load, on a pseudo-terminal of 80 x 25: a run over a long list with a
compiled do-nothing dmgraph, then a run of one entry whose dmgraph writes a flood of random
bytes. Not part of the test suite: the full sizes take many minutes.

Usage: bench/stress.py [path/to/picbatch] [entries] [megabytes]
Defaults: build/picbatch, 1000000 entries, 100 MB. Prints the program's resident memory
(VmRSS) every ten seconds of the list run, and the peak (VmHWM) of each run with its time."""

import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/picbatch")
entries = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 100

work = tempfile.mkdtemp(prefix="picbatch-stress-")
tools = {
    # Does nothing, so that the list run measures the program and not the tool.
    "quiet": "int main(void) { return 0; }\n",
    # Writes DMGRAPH_FLOOD bytes from a fixed xorshift stream: the same bytes every time, and
    # far faster than /dev/urandom.
    "flood": r"""
#include <stdlib.h>
#include <unistd.h>
int main(void) {
    unsigned long long left = strtoull(getenv("DMGRAPH_FLOOD"), 0, 10), x = 88172645463325252ULL;
    unsigned char block[65536];
    while (left > 0) {
        for (unsigned i = 0; i < sizeof block; i += 8) {
            x ^= x << 13; x ^= x >> 7; x ^= x << 17;
            for (unsigned b = 0; b < 8; ++b) block[i + b] = (unsigned char)(x >> (8 * b));
        }
        size_t n = left < sizeof block ? (size_t)left : sizeof block;
        for (size_t done = 0; done < n;) {
            ssize_t w = write(1, block + done, n - done);
            if (w <= 0) return 1;
            done += (size_t)w;
        }
        left -= n;
    }
    return 0;
}
""",
}
for name, source in tools.items():
    directory = os.path.join(work, name)
    os.mkdir(directory)
    with open(os.path.join(directory, "tool.c"), "w") as f:
        f.write(source)
    subprocess.run(["cc", "-O2", "-o", os.path.join(directory, "dmgraph"),
                    os.path.join(directory, "tool.c")], check=True)
with open(os.path.join(work, "LONG.DIR"), "w", newline="") as f:
    for i in range(entries):
        f.write("P%d\r\n" % i)
with open(os.path.join(work, "ONE.DIR"), "w", newline="") as f:
    f.write("ONE\r\n")


def memory(pid):
    """VmRSS and VmHWM in kB."""
    values = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, rest = line.partition(":")
            if name in ("VmRSS", "VmHWM"):
                values[name] = int(rest.split()[0])
    return values["VmRSS"], values["VmHWM"]


class Session:
    def __init__(self, tool, environment=None):
        env = dict(os.environ, TERM="xterm-256color",
                   PATH=os.path.join(work, tool) + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        env.pop("COMSPEC", None)
        env.update(environment or {})
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(work)
            os.execve(program, [program], env)
        self.data = bytearray()

    def read_until(self, marker, every=None, period=10):
        """Reads the program's output until the marker; calls `every` each `period` seconds."""
        last = time.time()
        while marker not in self.data:
            ready, _, _ = select.select([self.fd], [], [], 1)
            if ready:
                self.data.extend(os.read(self.fd, 1 << 16))
                # Only the tail can still hold the start of a marker.
                del self.data[: max(0, len(self.data) - 4096)]
            if every is not None and time.time() - last >= period:
                every()
                last = time.time()

    def answer(self, list_name):
        self.read_until(b"(I)nserting")
        for key, prompt in ((b"E", b"DOOMPIC)?"), (b"\r", b"WAD)?"),
                            (list_name + b"\r", b"format?"), (b"G", b"(Y/N)?")):
            os.write(self.fd, key)
            self.read_until(prompt)
        os.write(self.fd, b"N")

    def finish(self):
        _, peak = memory(self.pid)
        self.read_until(b"(I)nserting")
        os.write(self.fd, b"\x1b")
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return peak


list_run = Session("quiet")
list_run.answer(b"LONG")
start = time.time()


def progress():
    rss, peak = memory(list_run.pid)
    print("  %6.0f s: VmRSS %6d kB, VmHWM %6d kB" % (time.time() - start, rss, peak), flush=True)


print("%d entries, a do-nothing tool:" % entries, flush=True)
list_run.read_until(b"encountered.", every=progress)
elapsed = time.time() - start
print("  done in %.0f s; peak VmHWM %d kB" % (elapsed, list_run.finish()), flush=True)

flood_run = Session("flood", {"DMGRAPH_FLOOD": str(megabytes * 1000 * 1000)})
flood_run.answer(b"ONE")
start = time.time()
print("one entry, a tool writing %d MB of random bytes:" % megabytes, flush=True)
flood_run.read_until(b"encountered.")
elapsed = time.time() - start
print("  done in %.1f s; peak VmHWM %d kB" % (elapsed, flood_run.finish()), flush=True)
shutil.rmtree(work)
