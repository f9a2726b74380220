#!/usr/bin/env python3
"""HOCKEY.COM in DOSBox on every case of cases.py, and on the command line,
each compared byte for byte with what the Linux program writes, each line
feed made CR LF, and with its exit status; then the screen after the clears.

usage: redirected.py HOCKEY.COM SCREEN.COM LINUX-HOCKEY WORK-FOLDER [RANDOM]
"""

import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import dosbox  # noqa: E402
import screen  # noqa: E402


def linux(program, args, data):
    run = subprocess.run([program] + args, input=data, capture_output=True)
    return run.stdout.replace(b"\n", b"\r\n"), run.returncode


# The command line: its answers and statuses are the other platforms'. The
# Linux program's arguments first, then the DOS program's: DOS's code page,
# for --encoding=locale, is taken to be 850.
OPTIONS = [
    (["--version"], "--version", b""),
    (["--encoding=utf-8"], "--encoding=utf-8",
     b"Jo\xc3\xa3o 25 180 75 10 20 8 1 1"),
    (["--encoding=CP850"], "--encoding=CP850", cases.RUI + b"1"),
    (["--encoding=cp850"], "--encoding=locale", cases.RUI + b"1"),
    (["--encoding=latin9"], "--encoding=latin9", cases.RUI + b"1"),
    (["--bogus"], "--bogus", cases.RUI + b"1"),
    (["operand"], "operand", cases.RUI + b"1"),
]


def check_usage(work, status):
    """The failures of the two answers to --help and /?."""
    help_text, query = (open(os.path.join(work, "OUT", n + ".TXT"), "rb").read()
                        for n in ("HELP", "QUERY"))
    ok = (help_text == query and status["HELP"] == status["QUERY"] == 0
          and help_text.startswith(b"Usage: hockey [--encoding=NAME]\r\n")
          and help_text.endswith(b"\r\n")
          and help_text.count(b"\n") == help_text.count(b"\r\n")
          and b"/?" in help_text and b"LEIAME.TXT" in help_text)
    if not ok:
        print("the usage of --help and /?:\n" + help_text.decode("cp850"))
    return 0 if ok else 1


def main():
    com, screen_com, program, work = sys.argv[1:5]
    random_count = int(sys.argv[5]) if len(sys.argv) > 5 else 300
    shutil.rmtree(work, ignore_errors=True)
    for sub in ("IN", "OUT", "SCR"):
        os.makedirs(os.path.join(work, sub))
    shutil.copy(com, os.path.join(work, "HOCKEY.COM"))
    shutil.copy(screen_com, os.path.join(work, "SCREEN.COM"))

    expected, lines = {}, []
    def add(name, dos_args, data, want):
        with open(os.path.join(work, "IN", name + ".TXT"), "wb") as f:
            f.write(data)
        expected[name] = want
        lines.append("HOCKEY.COM %s< IN\\%s.TXT > OUT\\%s.TXT"
                     % (dos_args + " " if dos_args else "", name, name))
        lines.extend(dosbox.status_lines(name))

    for k, data in enumerate(cases.all_cases(random_count)):
        add("%d" % k, "", data, linux(program, [], data))
    for k, (args, dos_args, data) in enumerate(OPTIONS):
        add("O%d" % k, dos_args, data, linux(program, args, data))
    # The usage is in the DOS edition's own words: --help and /? give the
    # same, in CR LF lines, naming /? and LEIAME.TXT.
    for name in ("HELP", "QUERY"):
        add(name, "--help" if name == "HELP" else "/?", b"", None)
    lines += screen.batch_lines()
    screen.write_inputs(work)
    with open(os.path.join(work, "RUN.BAT"), "wb") as f:
        f.write(dosbox.batch_lines(lines))

    started = time.monotonic()
    dosbox.run(work, "RUN.BAT")
    seconds = time.monotonic() - started

    status = dosbox.statuses(work, expected)
    failures = check_usage(work, status)
    del expected["HELP"], expected["QUERY"]
    for name, (output, code) in expected.items():
        path = os.path.join(work, "OUT", name + ".TXT")
        got = open(path, "rb").read() if os.path.exists(path) else None
        if got != output or status[name] != code:
            failures += 1
            if failures <= 10:
                print("case %s: status %d (want %d), output %s"
                      % (name, status[name], code,
                         "missing" if got is None else "differs"
                         if got != output else "same"))
    failures += screen.check(work, program)
    print("%d cases in one DOSBox session of %.1f s: %d failed"
          % (len(expected), seconds, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
