"""A program on a pseudo-terminal of 80 x 25, as a user's terminal would hold it, and the bytes
it writes there. Shared by the benchmarks that drive picbatch through its questions."""

import fcntl
import os
import pty
import select
import struct
import termios
import time


class PtySession:
    def __init__(self, argv, cwd=None, env=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            if cwd:
                os.chdir(cwd)
            os.execve(argv[0], argv, env if env is not None else os.environ)
        self.data = bytearray()
        self.searched = 0
        self.total = 0

    # Only the bytes not yet searched are searched again, and the bytes up to a marker found are
    # dropped, so that reading a long run's output does not make the reader the slow side.
    def _found(self, marker):
        at = self.data.find(marker, max(0, self.searched - len(marker)))
        self.searched = len(self.data)
        if at < 0:
            return False
        self.searched = 0
        del self.data[: at + len(marker)]
        return True

    def read_until(self, marker, timeout=60):
        if not self.appears(marker, timeout):
            raise SystemExit("timed out waiting for %r" % marker)

    def appears(self, marker, timeout):
        deadline = time.monotonic() + timeout
        while not self._found(marker):
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 1 << 16)
                except OSError:
                    raise SystemExit("the program ended before %r" % marker)
                self.data.extend(chunk)
                self.total += len(chunk)
        return True

    def send(self, keys):
        os.write(self.fd, keys)

    def close(self):
        # Whatever the program still writes is read away, so that it is never held up ending.
        while True:
            try:
                if not os.read(self.fd, 1 << 16):
                    break
            except OSError:
                break
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return status
