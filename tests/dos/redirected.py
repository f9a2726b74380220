#!/usr/bin/env python3
"""HOCKEY.COM in DOSBox, or on FreeDOS in QEMU, on every case of cases.py
and on the command line, each compared byte for byte with what the Linux
program writes, each line feed made CR LF, and with its exit status; then
the screen after the clears. The files are in folders of 100: one FAT
folder of thousands of files makes DOS slow.

usage: redirected.py HOCKEY.COM SCREEN.COM LINUX-HOCKEY WORK-FOLDER [RANDOM]
                     [--freedos MACHINE.COM]

With --freedos the cases run on the FreeDOS floppy that HOCKEY_FREEDOS_IMAGE
names, MACHINE.COM ending the machine; where it names none, that is said and
nothing is run.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import dosbox  # noqa: E402
import freedos  # noqa: E402
import screen  # noqa: E402


def linux(program, args, data):
    """The Linux program's output, each LF made CR LF, and its status, on
    `data` from a file, as DOS's redirected input always is."""
    with tempfile.TemporaryFile() as f:
        f.write(data)
        f.seek(0)
        run = subprocess.run([program] + args, stdin=f, capture_output=True)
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


# The arguments that ask for the usage, each a case of its own: --help, and
# as DOS's commands take them, /? and the others in upper or lower case.
USAGE = {"HELP": "--help", "QUERY": "/?", "H": "/H", "HELPWORD": "/help",
         "DASHQ": "-?"}


def check_usage(work, expected, status):
    """The failures of the answers to --help, /? and the rest: the same
    usage from each, in CR LF lines, naming them and LEIAME.TXT."""
    answers = {n: open(os.path.join(work, "OUT", expected[n][0],
                                    n + ".TXT"), "rb").read() for n in USAGE}
    help_text = answers["HELP"]
    ok = (all(a == help_text for a in answers.values())
          and all(status[n] == 0 for n in USAGE)
          and help_text.startswith(b"Usage: hockey [--encoding=NAME]\r\n")
          and help_text.endswith(b"\r\n")
          and help_text.count(b"\n") == help_text.count(b"\r\n")
          and b"/?" in help_text and b"LEIAME.TXT" in help_text
          and b"/h, /help, -?" in help_text)
    if not ok:
        for n, text in answers.items():
            print("the usage of %s, status %s:\n%s"
                  % (USAGE[n], status[n], text.decode("cp850")))
    return 0 if ok else 1


# FreeDOS's printer device, in the cooked mode DOS opens it in, stops
# writing at a 1Ah byte: the run ends with status 2, the message naming a
# device that took part of the output, not a full disk.
SHORT_DEVICE = b"hockey: cannot write the output: Device took only part of it"


def device_lines(machine):
    return (["SCREEN.COM /M3", "HOCKEY.COM < IN\\SC9.TXT > PRN"]
            + machine.status_lines("PRN") + ["SCREEN.COM > SCR\\PRINTER.BIN"])


def check_device(work, status):
    rows = [r.rstrip(b" ") for r in screen.read_dump(work, "PRINTER")["rows"]]
    ok = status["PRN"] == 2 and rows[0] == SHORT_DEVICE
    if not ok:
        print("a report with 1Ah to the printer: status %s, the screen:"
              % status["PRN"])
        for r in rows[:3]:
            print("   |%s|" % r.decode("cp850"))
    return 0 if ok else 1


def arguments():
    parser = argparse.ArgumentParser()
    for name in ("com", "screen_com", "program", "work"):
        parser.add_argument(name)
    parser.add_argument("random_count", nargs="?", type=int, default=300)
    parser.add_argument("--freedos", metavar="MACHINE.COM")
    return parser.parse_args()


def main():
    args = arguments()
    machine = freedos if args.freedos else dosbox
    name = "FreeDOS" if args.freedos else "DOSBox"
    image = freedos.image() if args.freedos else None
    if args.freedos and image is None:
        return freedos.skipped("redirected runs on FreeDOS")
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    for sub in ("IN", "OUT", "SCR"):
        os.makedirs(os.path.join(work, sub))
    shutil.copy(args.com, os.path.join(work, "HOCKEY.COM"))
    shutil.copy(args.screen_com, os.path.join(work, "SCREEN.COM"))
    if args.freedos:
        shutil.copy(args.freedos, os.path.join(work, "MACHINE.COM"))

    expected, lines = {}, []
    def add(name, dos_args, data, want):
        folder = "D%d" % (len(expected) // 100)
        for sub in ("IN", "OUT"):
            os.makedirs(os.path.join(work, sub, folder), exist_ok=True)
        with open(os.path.join(work, "IN", folder, name + ".TXT"), "wb") as f:
            f.write(data)
        expected[name] = (folder, want)
        lines.append("HOCKEY.COM %s< IN\\%s\\%s.TXT > OUT\\%s\\%s.TXT"
                     % (dos_args + " " if dos_args else "", folder, name,
                        folder, name))
        lines.extend(machine.status_lines(name))

    for k, data in enumerate(cases.all_cases(args.random_count)):
        add("%d" % k, "", data, linux(args.program, [], data))
    for k, (linux_args, dos_args, data) in enumerate(OPTIONS):
        add("O%d" % k, dos_args, data, linux(args.program, linux_args, data))
    # The usage is in the DOS edition's own words, the same for each way
    # of asking for it.
    for usage, argument in USAGE.items():
        add(usage, argument, b"", None)
    lines += screen.batch_lines()
    if args.freedos:
        lines += device_lines(machine)
    screen.write_inputs(work)
    with open(os.path.join(work, "RUN.BAT"), "wb") as f:
        f.write(machine.batch_lines(lines))

    started = time.monotonic()
    if args.freedos:
        freedos.run(work, image, "RUN.BAT")
    else:
        dosbox.run(work, "RUN.BAT")
    seconds = time.monotonic() - started

    status = machine.statuses(work, list(expected) + ["PRN"])
    failures = check_usage(work, expected, status)
    if args.freedos:
        failures += check_device(work, status)
    for usage in USAGE:
        del expected[usage]
    for case, (folder, (output, code)) in expected.items():
        path = os.path.join(work, "OUT", folder, case + ".TXT")
        got = open(path, "rb").read() if os.path.exists(path) else None
        if got != output or status[case] != code:
            failures += 1
            if failures <= 10:
                print("case %s: status %s (want %d), output %s"
                      % (case, status[case], code,
                         "missing" if got is None else "differs"
                         if got != output else "same"))
    failures += screen.check(work, args.program)
    print("%d cases in one %s session of %.1f s: %d failed"
          % (len(expected), name, seconds, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
