#!/usr/bin/env python3
"""HOCKEY.COM's size from its link map: the file at most 40 KiB, and below
the segment's top at least 16 KiB left for the stack after the zeroed data.

usage: size.py HOCKEY.MAP HOCKEY.COM"""

import os
import re
import sys

FILE_MOST = 40 * 1024
STACK_LEAST = 16 * 1024


def symbol(text, name):
    m = re.search(r"^\s+0x([0-9a-f]+)\s+%s\b" % re.escape(name), text, re.M)
    if not m:
        sys.exit("size.py: %s is not in the link map" % name)
    return int(m.group(1), 16)


def main():
    text = open(sys.argv[1]).read()
    file_end, bss_start, bss_end = (symbol(text, n) for n in
                                    ("__file_end", "__bss_start", "__bss_end"))
    size = os.path.getsize(sys.argv[2])
    stack = 0x10000 - bss_end
    print("HOCKEY.COM: file %d bytes (the map: %d), zeroed data %d bytes, "
          "%d bytes left for the stack" % (size, file_end - 0x100,
                                           bss_end - bss_start, stack))
    ok = size == file_end - 0x100 and size <= FILE_MOST and stack >= STACK_LEAST
    if not ok:
        print("size.py: at most %d bytes of file and at least %d of stack"
              % (FILE_MOST, STACK_LEAST))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
