#!/usr/bin/env python3
"""Sessions typed into HOCKEY.COM at DOSBox's console, under Xvfb: xdotool
types into DOSBox's window, DOS's line input echoes and edits, and
SCREEN.COM dumps what the screen shows once each run has ended. Keys typed
ahead of a run are put into the BIOS keyboard buffer by MACHINE.COM /K.

usage: typed.py HOCKEY.COM SCREEN.COM MACHINE.COM WORK-FOLDER"""

import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402
import screen  # noqa: E402

BANNER = b"Vamos fazer a avalia\x87\xc6o dos jogadores de hockey:"
NAME = b"Digite o nome do 1\xa7 jogador: "
IDADE = b"Digite a idade do jogador:"
ALTURA = b"Digite a altura(cm):"
PESO = b"Digite peso(kg):"
GOLOS = b"Digite os golos do ultimo campeonato :"
# The report of the first session, laid out to 79 columns.
REPORT = [
    b"A maior m\x82dia \x82 do Jo\xc6o com  58.00 pontos.",
    b" Tem 25 anos, pesa 75 kilos, seu factor de confedera\x87\xc6o \x82  1.00"
    b" e no \xa3ltimo",
    b"campeonato fez 10 golos e  8 penalidades, com 20 presen\x87as.",
    b"",
]
# How DOS echoes Ctrl-Z: "^Z" on MS-DOS, the byte itself in DOSBox.
CTRL_Z = (b"^Z", b"\x1a")


def ends_by_ctrl_z(rows, before):
    """Whether `rows` begin with the rows `before`, the last of them
    followed by DOS's echo of Ctrl-Z in either of its forms."""
    return rows[:len(before)] in (before[:-1] + [before[-1] + z]
                                  for z in CTRL_Z)


def alt_numpad(code):
    """A byte typed as Alt and its decimal code on the numeric keypad."""
    keys = ["KP_%s" % digit for digit in str(code)]
    return [["keydown", "Alt_L"], ["key"] + keys, ["keyup", "Alt_L"]]


def text(s):
    return [["type", "--delay", "40", s]]


def key(*names):
    return [["key", "--delay", "40"] + list(names)]


# Keys typed ahead: a line that answers three questions and one that
# answers the next, all in the keyboard buffer before the run reads any;
# and keys beyond the end of the input, which the run must not leave for
# what reads the keyboard after it.
AHEAD = b"Rui 25 180\r75\r"
BEYOND = b"Ana\r\x1a\rver\r"

# What the screen shows of AHEAD, up to the Ctrl-Z typed after it.
AHEAD_ROWS = [BANNER, NAME + b"Rui 25 180", IDADE + b"25", ALTURA + b"180",
              PESO + b"75", GOLOS]

# Each session: keys typed ahead of it, what is typed, and what the screen
# must show after it.
SESSIONS = [
    # Echo and Backspace, an accented name by Alt+numpad, two answers on one
    # line: the report names João.
    (b"", text("Jo") + alt_numpad(198) + text("x") + key("BackSpace") + text("o")
    + key("Return") + text("25 180") + key("Return")
    + text("75 10 20 8 1 1") + key("Return")),
    # Two answers on one line answer two prompts at once; Ctrl-Z then Enter
    # at the next prompt ends the input before a player is complete.
    (b"", text("Rui 25") + key("Return") + key("ctrl+z") + key("Return")),
    # Lines typed ahead: each shown by DOS after the question that reads
    # it, each answer taken from the rest of a line by the program after
    # its own question, nothing twice; then Ctrl-Z Enter, typed.
    (AHEAD, key("ctrl+z") + key("Return")),
    # Keys beyond the end of the input: DOS's echo shows them up to the
    # end, and the run empties the buffer, so that the next run starts on
    # nothing typed.
    (BEYOND, []),
    # Ctrl-Z and Enter at the first prompt: the run ends with status 1.
    (b"", key("ctrl+z") + key("Return")),
]


def wait_for(path, process, seconds=60):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path):
        if process.poll() is not None or time.monotonic() > deadline:
            raise SystemExit("typed.py: DOSBox never reached " + path)
        time.sleep(0.05)


def wait_for_title(env, window, ending, process, seconds=60):
    deadline = time.monotonic() + seconds
    while True:
        title = subprocess.run(["xdotool", "getwindowname", window], env=env,
                               capture_output=True).stdout.rstrip(b"\n")
        if title.endswith(ending):
            return
        if process.poll() is not None or time.monotonic() > deadline:
            raise SystemExit("typed.py: DOSBox's title never ended in %r"
                             % ending)
        time.sleep(0.02)


def start_display():
    """Xvfb on a display it picks itself; returns the process and its name."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                             "800x600x24", "-nolisten", "tcp"],
                            pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("typed.py: Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def xdotool(env, *args):
    subprocess.run(["xdotool"] + list(args), env=env, check=True,
                   stdout=subprocess.PIPE)


def main():
    com, screen_com, machine_com, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "SCR"))
    shutil.copy(com, os.path.join(work, "HOCKEY.COM"))
    shutil.copy(screen_com, os.path.join(work, "SCREEN.COM"))
    shutil.copy(machine_com, os.path.join(work, "MACHINE.COM"))
    lines = []
    for k, (ahead, _) in enumerate(SESSIONS):
        name = "T%d" % k
        lines.append("echo ready > R%d.TXT" % k)
        if ahead:
            lines.append("MACHINE.COM /K" + ahead.hex().upper())
        lines.append("HOCKEY.COM")
        lines += dosbox.status_lines(name)
        lines += ["SCREEN.COM > SCR\\%s.BIN" % name]
    with open(os.path.join(work, "TYPED.BAT"), "wb") as f:
        f.write(dosbox.batch_lines(lines))

    xvfb, display = start_display()
    env = dict(os.environ, DISPLAY=display)
    started = time.monotonic()
    try:
        box = dosbox.start(work, "TYPED.BAT", headless=False, env=env)
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--name", "DOSBox"], env=env,
            check=True, capture_output=True, timeout=60).stdout.split()[0]
        xdotool(env, "windowfocus", "--sync", window.decode())
        for k, (_, session) in enumerate(SESSIONS):
            # The batch has come to the k-th run, and DOSBox's title names
            # HOCKEY once it runs.
            wait_for(os.path.join(work, "R%d.TXT" % k), box)
            if not session:
                continue
            wait_for_title(env, window.decode(), b"Program:   HOCKEY", box)
            for command in session:
                xdotool(env, *command)
        box.wait(timeout=60)
    finally:
        if box.poll() is None:
            box.kill()
        xvfb.terminate()
        xvfb.wait()
    seconds = time.monotonic() - started
    return check(work, seconds)


def rows_of(work, name):
    return [r.rstrip(b" ") for r in screen.read_dump(work, name)["rows"]]


def check(work, seconds):
    status = dosbox.statuses(work, ["T%d" % k for k in range(len(SESSIONS))])
    failures = []
    def expect(what, ok, rows=None):
        if not ok:
            failures.append(what)
            for r in rows or []:
                print("   |%s|" % r.decode("cp850"))
    rows = rows_of(work, "T0")
    expect("T0: the report names Jo\u00e3o, typed with Backspace and Alt+198",
           rows[:4] == REPORT, rows)
    expect("T0: status 0", status["T0"] == 0)
    rows = rows_of(work, "T1")
    # The question after an answer taken from the line starts a row of its
    # own, with that answer.
    expect("T1: echo, and two answers from one line",
           ends_by_ctrl_z(rows, [BANNER, NAME + b"Rui 25", IDADE + b"25",
                                 ALTURA]), rows)
    expect("T1: status 1", status["T1"] == 1)
    # DOS echoed the line end after Ctrl-Z: no empty row after it.
    expect("T1: the cursor after the Ctrl-Z row",
           screen.read_dump(work, "T1")["cursor"] == (4, 0))
    rows = rows_of(work, "T2")
    expect("T2: lines typed ahead, each answer after its question, once",
           ends_by_ctrl_z(rows, AHEAD_ROWS), rows)
    expect("T2: status 1", status["T2"] == 1)
    expect("T2: the cursor after the Ctrl-Z row",
           screen.read_dump(work, "T2")["cursor"] == (len(AHEAD_ROWS), 0))
    rows = rows_of(work, "T3")
    expect("T3: keys beyond the end, shown up to it",
           ends_by_ctrl_z(rows, [BANNER, NAME + b"Ana", IDADE]), rows)
    expect("T3: status 1", status["T3"] == 1)
    rows = rows_of(work, "T4")
    expect("T4: Ctrl-Z at the first prompt, after a run that left keys",
           ends_by_ctrl_z(rows, [BANNER, NAME]), rows)
    expect("T4: status 1", status["T4"] == 1)
    expect("T4: the cursor after the Ctrl-Z row",
           screen.read_dump(work, "T4")["cursor"] == (2, 0))
    expect("T0: the cursor after the report",
           screen.read_dump(work, "T0")["cursor"] == (3, 0))
    for f in failures:
        print("typed " + f)
    print("%d typed sessions in %.1f s: %d failed"
          % (len(SESSIONS), seconds, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
