#!/usr/bin/env python3
"""Time per list entry of a batch run against a do-nothing dmgraph, beside a plain shell loop
that starts the same tool as often through /bin/sh -c.

Usage: bench/batch_run.py [path/to/picbatch] [entries]
Prints the time per entry of both, their ratio, and the bytes written to the terminal per log
line (three log lines per entry: the separator, the entry line and the result line)."""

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
entries = int(sys.argv[2]) if len(sys.argv) > 2 else 1000

work = tempfile.mkdtemp(prefix="picbatch-bench-")
tool = os.path.join(work, "dmgraph")
with open(tool, "w") as f:
    f.write("#!/bin/sh\nexit 0\n")
os.chmod(tool, 0o755)
with open(os.path.join(work, "BENCH.DIR"), "w", newline="") as f:
    f.write("".join("PIC%d\r\n" % i for i in range(entries)))
env = dict(os.environ, PATH=work + ":" + os.environ.get("PATH", "/usr/bin:/bin"), TERM="xterm-256color")
env.pop("COMSPEC", None)

# The baseline: the same tool started as often through the shell.
line = "'dmgraph' 'PIC1' '-e' 'PIC1.GIF' '-b'"
start = time.perf_counter()
subprocess.run(["/bin/sh", "-c", 'i=0; while [ $i -lt %d ]; do /bin/sh -c "%s"; i=$((i+1)); done'
                % (entries, line.replace('"', '\\"'))], env=env, check=True, cwd=work)
shell = (time.perf_counter() - start) / entries

pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.chdir(work)
    os.execve(program, [program], env)

output = bytearray()

def read_until(marker, timeout=600):
    deadline = time.time() + timeout
    while marker not in output:
        if time.time() > deadline:
            raise SystemExit("timed out waiting for %r" % marker)
        ready, _, _ = select.select([fd], [], [], 1)
        if ready:
            output.extend(os.read(fd, 1 << 16))

read_until(b"(I)nserting")
os.write(fd, b"E")
read_until(b"DOOMPIC)?")
os.write(fd, b"\r")
read_until(b"WAD)?")
os.write(fd, b"BENCH\r")
read_until(b"format?")
os.write(fd, b"\r")
read_until(b"backround")
mark = len(output)
start = time.perf_counter()
os.write(fd, b"N")
read_until(b"encountered.")
elapsed = time.perf_counter() - start
run_bytes = len(output) - mark
read_until(b"(I)nserting")
os.write(fd, b"\x1b")
os.waitpid(pid, 0)
shutil.rmtree(work)

per_entry = elapsed / entries
print("entries:                 %d" % entries)
print("shell loop per entry:    %.3f ms" % (shell * 1000))
print("picbatch per entry:      %.3f ms" % (per_entry * 1000))
print("ratio:                   %.2f" % (per_entry / shell))
print("bytes per log line:      %.1f" % (run_bytes / (3 * entries)))
