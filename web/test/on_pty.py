#!/usr/bin/env python3
"""The native program on a pseudo-terminal of a given width, typed at.

    python3 on_pty.py COLUMNS PROGRAM < KEYS

Starts PROGRAM on a new pseudo-terminal, COLUMNS wide, in a UTF-8 locale
with TERM set; once it has written its first question, types KEYS (UTF-8,
as a person would, Ctrl-D included). Writes to standard output a JSON
object: the exit status, and all the terminal showed, line ends as the
terminal made them.
"""
import fcntl
import json
import os
import select
import signal
import struct
import subprocess
import sys
import termios

QUIET = 10  # seconds of silence that mean a hang, far beyond any run


def make_controlling():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def read_some(master, seen):
    """Appends what the terminal shows next; False at the end or on silence."""
    ready, _, _ = select.select([master], [], [], QUIET)
    if not ready:
        return False
    try:
        data = os.read(master, 4096)
    except OSError:  # EIO: the program has closed its side
        return False
    seen += data
    return bool(data)


def main():
    columns, program = int(sys.argv[1]), sys.argv[2]
    keys = sys.stdin.buffer.read()
    master, slave = os.openpty()
    # The width is set before the program starts, which asks for it once.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 24, columns, 0, 0))
    env = {k: v for k, v in os.environ.items()
           if not k.startswith('LC_') and k not in ('LANG', 'LANGUAGE')}
    env.update(LANG='C.UTF-8', TERM='xterm')
    child = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave,
                             env=env, start_new_session=True,
                             preexec_fn=make_controlling)
    os.close(slave)
    seen = bytearray()
    while not seen and read_some(master, seen):
        pass
    # Typed while what the terminal shows is read, so that neither side
    # waits on a full buffer.
    while keys:
        readable, writable, _ = select.select([master], [master], [], QUIET)
        if readable and not read_some(master, seen):
            break
        if writable:
            keys = keys[os.write(master, keys[:256]):]
    while read_some(master, seen):
        pass
    try:
        status = child.wait(QUIET)
    except subprocess.TimeoutExpired:
        child.send_signal(signal.SIGKILL)
        status = child.wait()
    os.close(master)
    json.dump({'status': status, 'output': seen.decode('utf-8', 'replace')},
              sys.stdout)


main()
