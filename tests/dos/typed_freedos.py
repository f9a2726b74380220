#!/usr/bin/env python3
"""Sessions typed into HOCKEY.COM at FreeDOS's own console, in QEMU: keys go
in through QMP, FreeDOS's line input echoes and edits, and the screen is
read from video memory and the BIOS data area. The runs are in a batch
file, each followed by MACHINE.COM /W, which shows the test the run's name
and status and waits, so that the screen a run left is read before the
next starts; the last run is typed at the shell's prompt, and the prompt
that comes back is looked at. Where HOCKEY_FREEDOS_IMAGE names no floppy,
that is said and nothing is run.

usage: typed_freedos.py HOCKEY.COM SCREEN.COM MACHINE.COM LINUX-HOCKEY
                        WORK-FOLDER"""

import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import freedos  # noqa: E402
import screen  # noqa: E402
import typed  # noqa: E402

ANSWERS = "25 180 75 10 20 8 1 1"
PROMPT = b"C:\\>"


def line(text):
    return [("type", text + "\n")]


def keys(*names):
    return [("press", list(names))]


# Each run: the screen's settings (SCREEN.COM's options), keys put into the
# keyboard buffer before it starts (MACHINE.COM /K), and what is typed,
# each piece once the cursor stands after the question named with it.
RUNS = [
    # Keys typed ahead, before the program reads: an accented name (C6h,
    # which SeaBIOS cannot type), then echo and Backspace, two answers on a
    # line: the report names João, within 79 columns, in the colours found.
    # Its factor makes a row of exactly 80 columns, so that a report laid
    # out to all 80 would differ.
    {"screen": ["/P1E"], "ahead": b"Jo\xc6",
     # DOS echoes the keys typed ahead once the program reads them.
     "typed": [(typed.NAME + b"Jo\xc6", [("type", "x"),
                                         ("press", ["backspace"]),
                             ("type", "o\n")]),
               (typed.IDADE, line("25 180")),
               (b"Digite peso(kg):", line("75 10 20 8 1000000 1"))],
     "input": b"Jo\xc6o 25 180 75 10 20 8 1000000 1", "status": 0},
    # At 40 columns: the report laid out within 39 (a name of this length
    # makes a row of exactly 40).
    {"screen": ["/M1", "/P1E"], "ahead": b"",
     "typed": [(typed.NAME, line("Florentino " + ANSWERS))],
     "input": b"Florentino " + ANSWERS.encode(), "columns": 40, "status": 0},
    # Ctrl-Z Enter at a later question, after two answers on one line.
    {"screen": ["/M3", "/P1E"], "ahead": b"",
     "typed": [(typed.NAME, line("Rui 25")),
               (typed.ALTURA, keys("ctrl", "z") + keys("ret"))],
     "before_z": [typed.BANNER, typed.NAME + b"Rui 25", typed.IDADE + b"25",
                  typed.ALTURA],
     "status": 1},
    # Lines typed ahead: DOS shows each after the question that reads it,
    # and the program each answer taken from the rest of a line after its
    # own question, nothing twice.
    {"screen": ["/P1E"], "ahead": typed.AHEAD,
     "typed": [(typed.GOLOS, keys("ctrl", "z") + keys("ret"))],
     "before_z": typed.AHEAD_ROWS, "status": 1},
    # Keys beyond the end of the input: the run empties the buffer, so that
    # neither MACHINE.COM's wait after it nor the next run takes them.
    {"screen": ["/P1E"], "ahead": typed.BEYOND, "typed": [],
     "before_z": [typed.BANNER, typed.NAME + b"Ana", typed.IDADE],
     "status": 1},
    # Ctrl-Z Enter at the first question.
    {"screen": ["/P1E"], "ahead": b"",
     "typed": [(typed.NAME, keys("ctrl", "z") + keys("ret"))],
     "before_z": [typed.BANNER, typed.NAME], "status": 1},
    # A name that holds 1Ah, typed as Ctrl-Z inside the line: the whole
    # report reaches the screen, and the run ends well.
    {"screen": ["/P1E"], "ahead": b"",
     "typed": [(typed.NAME, [("type", "Rui"), ("press", ["ctrl", "z"]),
                             ("type", "\n" + ANSWERS + "\n")])],
     "input": b"Rui\x1a " + ANSWERS.encode(), "status": 0},
]


def batch(runs):
    lines = []
    for k, run in enumerate(runs):
        lines += ["SCREEN.COM " + s for s in run["screen"]]
        if run["ahead"]:
            lines.append("MACHINE.COM /K" + run["ahead"].hex().upper())
        lines += ["HOCKEY.COM", "MACHINE.COM /W T%d %%ERRORLEVEL%%" % k]
    return freedos.batch_lines(lines)


class Console:
    """The machine's keyboard and screen, through QMP."""

    def __init__(self, qmp, process):
        self.qmp, self.process = qmp, process

    def wait(self, ready, what, seconds=60):
        deadline = time.monotonic() + seconds
        while True:
            shown = self.qmp.screen()
            if ready(shown):
                return shown
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.show(shown)
                raise SystemExit("typed on FreeDOS: never came to " + what)
            time.sleep(0.05)

    def wait_for_question(self, question):
        """Waits until the cursor stands after `question` (its blank
        included) on its row."""
        def ready(shown):
            row, column = shown["cursor"]
            return (row < len(shown["rows"])
                    and shown["rows"][row][:column].endswith(question))
        return self.wait(ready, "the question %r" % question)

    def wait_for_end(self, name):
        """Waits until MACHINE.COM /W shows the run `name` has ended;
        returns the screen and the run's status."""
        mark = name.encode() + b" "
        shown = self.wait(lambda s: s["area"].startswith(mark),
                          "the end of run " + name)
        return shown, int(shown["area"][len(mark):])

    def send(self, pieces):
        for kind, value in pieces:
            if kind == "press":
                self.qmp.press(value)
            else:
                for character in value:
                    self.qmp.press(freedos.keys_of(character))

    @staticmethod
    def show(shown):
        rows = [r.rstrip(b" ") for r in shown["rows"]]
        while rows and rows[-1] == b"":
            rows.pop()
        print("   cursor %s, attributes %s" % (shown["cursor"],
                                             sorted(shown["attributes"])))
        for r in rows:
            print("   |%s|" % r.decode("cp437"))


def report_rows(program, data, columns):
    text = subprocess.run([program], input=data, capture_output=True).stdout
    return screen.lay_out(text, columns - 1)


def check_run(k, run, shown, status, start, program, expect):
    rows = [r.rstrip(b" ") for r in shown["rows"]]
    name = "T%d" % k
    expect(name + ": status %d" % run["status"], status == run["status"])
    blank = b" " * len(start["rows"][0])
    expect(name + ": the start's clear in the colours found",
           start["attributes"] == {0x1E}
           and start["rows"][0].startswith(typed.BANNER[:20])
           and set(start["rows"][start["cursor"][0] + 1:]) == {blank})
    if "before_z" in run:
        # DOS echoed Ctrl-Z and its line end: the cursor is at the start of
        # the row after it, and nothing more was written.
        want = run["before_z"]
        expect(name + ": the rows up to Ctrl-Z",
               typed.ends_by_ctrl_z(rows, want))
        expect(name + ": the cursor after the Ctrl-Z row",
               shown["cursor"] == (len(want), 0)
               and set(rows[len(want):]) == {b""})
        return
    want = report_rows(program, run["input"], run.get("columns", 80))
    expect(name + ": the report, whole, laid out within %d columns"
           % (run.get("columns", 80) - 1),
           rows[:len(want)] == want and set(rows[len(want):]) == {b""})
    expect(name + ": the colours kept", shown["attributes"] == {0x1E})
    expect(name + ": the cursor after the report",
           shown["cursor"] == (len(want), 0))


def main():
    com, screen_com, machine_com, program, work = sys.argv[1:6]
    image = freedos.image()
    if image is None:
        return freedos.skipped("typed sessions on FreeDOS")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for path, name in ((com, "HOCKEY.COM"), (screen_com, "SCREEN.COM"),
                       (machine_com, "MACHINE.COM")):
        shutil.copy(path, os.path.join(work, name))
    with open(os.path.join(work, "TYPED.BAT"), "wb") as f:
        f.write(batch(RUNS))
    machine = freedos.prepare(work, image, "TYPED.BAT", end=False)
    socket_path = os.path.join(machine, "QMP")
    started = time.monotonic()
    process = freedos.start(machine, qmp=socket_path)
    failures = []
    def expect(what, ok, shown=None):
        if not ok:
            failures.append(what)
    try:
        console = Console(freedos.Qmp(socket_path, process), process)
        for k, run in enumerate(RUNS):
            start = None
            for question, pieces in run["typed"]:
                shown = console.wait_for_question(question)
                start = start or shown
                console.send(pieces)
            shown, status = console.wait_for_end("T%d" % k)
            start = start or shown  # a run typed nothing: all was ahead
            before = len(failures)
            check_run(k, run, shown, status, start, program, expect)
            if len(failures) > before:
                console.show(shown)
            console.send([("press", ["spc"])])
        # At the shell's prompt: Ctrl-Z Enter at the first question, and
        # the prompt back on a fresh line, after the empty row that FreeCOM
        # writes before each prompt.
        console.wait_for_question(PROMPT)
        console.send([("type", "CLS\n")])
        console.wait(lambda s: s["cursor"][1] == len(PROMPT) and set(
            s["rows"][:s["cursor"][0]]) <= {b" " * len(s["rows"][0])},
                     "the prompt after CLS")
        console.send([("type", "HOCKEY\n")])
        console.wait_for_question(typed.NAME)
        console.send(keys("ctrl", "z") + keys("ret"))
        shown = console.wait_for_question(PROMPT)
        rows = [r.rstrip(b" ") for r in shown["rows"]]
        expect("at the prompt: Ctrl-Z, then the prompt on a fresh line",
               typed.ends_by_ctrl_z(rows[:2], [typed.BANNER, typed.NAME])
               and rows[2:4] == [b"", PROMPT] and shown["cursor"] == (3, 4))
        if failures and failures[-1].startswith("at the prompt"):
            console.show(shown)
        console.send([("type", "MACHINE /Q\n")])
        process.wait(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    seconds = time.monotonic() - started
    for f in failures:
        print("typed on FreeDOS " + f)
    print("%d typed sessions on FreeDOS in %.1f s: %d failed"
          % (len(RUNS) + 1, seconds, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
