"""The screen after HOCKEY.COM's clears, as SCREEN.COM dumps it: the
colours found under the cursor, every row blanked (25, or 50 where the BIOS
says so), the cursor at the top left, a report laid out to the BIOS's
columns less one (80 or 40), a graphics mode made text."""

import os
import subprocess

import cases

# A tie of two players with long names: two reports of several rows each.
LONG = (b"Nome_de_jogador_muito_comprido_mesmo 25 180 75 10 20 8 1 0 "
        b"Outro_nome_comprido_de_um_jogador_que_vem_depois 25 180 75 10 20 8 1 1")


UTF16 = b"\xff\xfeR\x00u\x00i\x00"
# A name that holds 1Ah, read from a file, the report on the screen: a DOS
# console in its cooked mode would stop writing at that byte.
CTRL_Z_NAME = b"Rui\x1a 25 180 75 10 20 8 1 1"


def batch_lines():
    """Each look at the screen: SCREEN.COM sets the screen, HOCKEY.COM runs,
    SCREEN.COM dumps what the screen shows."""
    files = {"SC1": cases.RUI + b"1", "SC2": LONG, "SC4": b"\n",
             "SC8": UTF16, "SC9": CTRL_Z_NAME}
    runs = [
        (["/P1E"], "HOCKEY.COM < IN\\SC1.TXT > OUT\\SC1.TXT", "1"),
        (["/P1E"], "HOCKEY.COM < IN\\SC2.TXT", "2"),
        (["/G"], "HOCKEY.COM < IN\\SC1.TXT > OUT\\SC3.TXT", "3"),
        (["/P4F"], "HOCKEY.COM < IN\\SC4.TXT", "4"),
        (["/M1", "/P1E"], "HOCKEY.COM < IN\\SC2.TXT", "5"),
        (["/M3", "/L", "/P1E"], "HOCKEY.COM < IN\\SC1.TXT > OUT\\SC6.TXT",
         "6"),
        (["/M3"], "HOCKEY.COM --bogus > OUT\\SC7.TXT", "7"),
        (["/P1E"], "HOCKEY.COM < IN\\SC8.TXT > OUT\\SC8.TXT", "8"),
        (["/P1E"], "HOCKEY.COM < IN\\SC9.TXT", "9"),
    ]
    lines = []
    for settings, command, dump in runs:
        lines += ["SCREEN.COM " + s for s in settings]
        lines += [command, "SCREEN.COM > SCR\\%s.BIN" % dump]
    batch_lines.files = files
    return lines


def write_inputs(work):
    for name, data in batch_lines.files.items():
        with open(os.path.join(work, "IN", name + ".TXT"), "wb") as f:
            f.write(data)


def lay_out(text, width=79):
    """The rows a text shows as at a console `width` columns wide, each
    report a paragraph of its own: lines break at blanks, a word that does
    not fit the row goes to the next, and the blanks where a row breaks are
    not shown."""
    rows = []
    for paragraph in text.split(b"A maior")[1:]:
        for segment in (b"A maior" + paragraph).split(b"\n"):
            row, blanks = b"", 0
            for word in segment.split(b" "):
                if word == b"":
                    blanks += 1
                    continue
                if row and len(row) + blanks + len(word) > width:
                    rows.append(row)
                    row, blanks = b"", 0
                row += b" " * blanks + word
                blanks = 1
            rows.append(row)
    return rows


def read_dump(work, name):
    data = open(os.path.join(work, "SCR", name + ".BIN"), "rb").read()
    columns, rows = data[8003], data[8004]
    cells = data[:columns * rows * 2]
    return {"rows": [bytes(cells[r * columns * 2:(r + 1) * columns * 2:2])
                     for r in range(rows)],
            "attributes": set(cells[1::2]),
            "cursor": (data[8000], data[8001]), "mode": data[8002],
            "columns": columns}


def check(work, program):
    """The failures found in the dumps, each told."""
    failures = []
    def expect(what, ok):
        if not ok:
            failures.append(what)
    blank = b" " * 80
    for name, attribute, rows in (("1", 0x1E, 25), ("3", 0x07, 25),
                                  ("6", 0x1E, 50)):
        d = read_dump(work, name)
        expect(name + ": %d rows blank" % rows, d["rows"] == [blank] * rows)
        expect(name + ": colours", d["attributes"] == {attribute})
        expect(name + ": cursor at 0,0", d["cursor"] == (0, 0))
        expect(name + ": text mode 3", (d["mode"], d["columns"]) == (3, 80))
    for name, columns, data in (("2", 80, LONG), ("5", 40, LONG),
                                ("9", 80, CTRL_Z_NAME)):
        report = subprocess.run([program], input=data,
                                capture_output=True).stdout
        want = lay_out(report, columns - 1)
        d = read_dump(work, name)
        shown = [row.rstrip(b" ") for row in d["rows"]]
        expect("%s: the report laid out within %d columns" % (name, columns - 1),
               shown[:len(want)] == want
               and all(r == b"" for r in shown[len(want):]))
        expect(name + ": colours kept", d["attributes"] == {0x1E})
        expect(name + ": cursor after the report", d["cursor"] == (len(want), 0))
    d = read_dump(work, "4")
    shown = [row.rstrip(b" ") for row in d["rows"]]
    expect("4: the start's clear", shown[:2] == [
        b"Vamos fazer a avalia\x87\xc6o dos jogadores de hockey:",
        b"Digite o nome do 1\xa7 jogador:"] and set(shown[2:]) == {b""})
    expect("4: colours kept", d["attributes"] == {0x4F})
    # A wrong argument: the message on standard error, which DOS shows.
    message = subprocess.run([program, "--bogus"], capture_output=True).stderr
    shown = [row.rstrip(b" ") for row in read_dump(work, "7")["rows"]]
    expect("7: the message on the screen", message.endswith(b"\n")
           and shown[0] == message[:-1] and set(shown[1:]) == {b""})
    # A file in UTF-16 is refused before the screen is touched: the marks
    # stand where they were, in their colours, but for the message, written
    # where the cursor was left, at row 5, column 10.
    message = subprocess.run([program], input=UTF16,
                             capture_output=True).stderr.rstrip(b"\n")
    d = read_dump(work, "8")
    row = b"#" * 10 + message
    row += b"#" * (80 - len(row))
    expect("8: the screen as found but for the message",
           d["rows"] == [b"#" * 80] * 5 + [row] + [b"#" * 80] * 19)
    expect("8: colours kept", d["attributes"] == {0x1E})
    expect("8: the cursor after the message", d["cursor"] == (6, 0))
    expect("8: nothing written", os.path.getsize(
        os.path.join(work, "OUT", "SC8.TXT")) == 0)
    for f in failures:
        print("screen " + f)
    return len(failures)
