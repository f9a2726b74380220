#!/usr/bin/env python3
"""HOCKEY.COM writing its output to a disk that fills up: DOS completes the
write short, and the run ends with status 2 and the message on standard
error, which DOS shows on the screen. The disk is a 64 KiB tmpfs mounted as
drive D; where this process may not mount one (it is not root), the check
is skipped, saying so.

usage: full_disk.py HOCKEY.COM SCREEN.COM LINUX-HOCKEY WORK-FOLDER"""

import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402
import screen  # noqa: E402

MESSAGE = b"hockey: cannot write the output: No space left on device"


def main():
    com, screen_com, program, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    disk = os.path.join(work, "disk")
    os.makedirs(os.path.join(work, "SCR"))
    os.makedirs(disk)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                      stderr=subprocess.DEVNULL).returncode != 0:
        print("full disk: skipped, no tmpfs could be mounted")
        return 0
    try:
        return run(com, screen_com, program, work, disk)
    finally:
        subprocess.run(["umount", disk])


def run(com, screen_com, program, work, disk):
    shutil.copy(com, os.path.join(work, "HOCKEY.COM"))
    shutil.copy(screen_com, os.path.join(work, "SCREEN.COM"))
    # Each refused age asks again: some 2.6 MB of prompts.
    data = b"Rui" + b" -1" * 100000 + b" 25 180 75 10 20 8 1 1"
    with open(os.path.join(work, "BIG.TXT"), "wb") as f:
        f.write(data)
    lines = ["mount d \"%s\"" % os.path.abspath(disk),
             "HOCKEY.COM < BIG.TXT > D:\\OUT.TXT"] + dosbox.status_lines("F")
    lines += ["SCREEN.COM > SCR\\F.BIN"]
    with open(os.path.join(work, "RUN.BAT"), "wb") as f:
        f.write(dosbox.batch_lines(lines))
    dosbox.run(work, "RUN.BAT", timeout=120)
    want = subprocess.run([program], input=data,
                          capture_output=True).stdout.replace(b"\n", b"\r\n")
    got = open(os.path.join(disk, "OUT.TXT"), "rb").read()
    rows = [r.rstrip(b" ") for r in screen.read_dump(work, "F")["rows"]]
    failures = []
    if dosbox.statuses(work, ["F"])["F"] != 2:
        failures.append("status 2")
    if not (0 < len(got) < len(want) and want.startswith(got)):
        failures.append("what was written is the start of the output")
    if MESSAGE not in rows:
        failures.append("the message on the screen")
    for f in failures:
        print("full disk: " + f)
    print("full disk: %d of %d bytes written, %d failed"
          % (len(got), len(want), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
