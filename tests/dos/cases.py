"""The inputs that the DOS edition is run on: dialogues, reports, hostile
inputs and random dialogues. Each is bytes in code page 850; what the DOS
program must write for it is what the Linux program writes, each line feed
made carriage return and line feed, with the same exit status."""

import random

RUI = b"Rui 25 180 75 10 20 8 1 "
UP_TO_PEN = b"Rui 25 180 75 10 20 "
ANA = b"0\nAna 30 0 0 0 0 0 1 1\n"

# The dialogue: answers on one line or many, refusals, the continue
# question's forms, the full roster, and the end of input at each stage.
DIALOGUES = [
    RUI + b"1\n",
    RUI + b"0\nAna 30 0 0 0 0 0 1 1\n",
    RUI + b"00\nAna 30 0 0 0 0 0 1 1\n",
    RUI + b"+0\nAna 30 0 0 0 0 0 1 1\n",
    RUI + b"-0\nAna 30 0 0 0 0 0 1 1\n",
    RUI + b"0x0\nAna 30 0 0 0 0 0 1 1\n",
    RUI + b"0X0 Ana 30 0 0 0 0 0 1 1\n",
    RUI + b"012\n",
    RUI + b"0x\n",
    RUI + b"07Ana 30 0 0 0 0 0 1 1\n",
    RUI + b"0Ana 30 0 0 0 0 0 1 1\n",
    RUI + b"99999999999\n",
    RUI + b"-99999999999\n",
    RUI + b"abc\n",
    RUI + b"0,5 25 180 75 10 20 8 1 1",
    UP_TO_PEN + b"8 1,5 1",
    UP_TO_PEN + b"8 ,5 1",
    UP_TO_PEN + b"8 5, 1",
    UP_TO_PEN + b"8 1,5e1 1",
    UP_TO_PEN + b"8 -,5 1",
    UP_TO_PEN + b"8 1,5,2 " + ANA,
    UP_TO_PEN + b"8,5,5 1",
    UP_TO_PEN + b"8 , 1 1",
    UP_TO_PEN + b"8 . 1 1",
    b"Jo\xc6o\x87\x82 25 180 75 10 20 8 1 1\n",
    b"Rui 12abc 180 75 10 20 8 inf 1 1\n",
    b"Rui -1 -2 25 -0 180 75 10 20 8 1 1\n",
    b"Rui 25 -180 180 -75 75 -10 10 -20 20 -8 8 -1 1\n",
    b"",
    b"\n\n",
    b"Rui",
    b"Rui 25 180",
    b"Rui 25 180 75 10 20 8",
    b"Rui -1",
    b"Rui abc",
    RUI,
    RUI + b"0\nAna 99 0 0 0 0 0",
    b"\n\n  Rui\n\n25\n\n180\n75\n10\n20\n8\n1\n\n1\n",
    b"Rui\t25\v180\f75\r10\r\n20 8 1 1",
    b"Rui 25 180 75 10 20 8 1e39 1",
    b"Rui 25 180 75 10 20 8 -1e39 1",
    b"Rui 25 180 75 10 20 8 1e-50 1",
    b"Rui 1e39 1e39 75 10 20 8 1 1",
    b"Rui 25 180 75 1e39 20 8 -1e39 1",
    b"Rui 25 180 75 10 20 8 0 0 Ana 25 180 75 10 20 8 0 1",
    b"Rui 25 180 75 10 20 8 1e39 0 Ana 1e39 0 0 0 0 0 1 1",
    b"Rui 25 180 75 10 20 8 0.000001 1",
    b"Rui 2.5e1 1.8E2 7.5e+1 1e1 2e+01 8e0 1. 1",
    b"Rui 25 180 75 10 20 8 1e 1",
    b"Rui 25 180 75 10 20 8 1e+ 1",
    b"Rui 25 180 75 10 20 8 +1 1",
    b"Rui 25 180 75 10 20 8 ++1 1 1",
    b"Rui 25 180 75 10 20 8 0.1 0 Ana 25 180 75 10 20 8 0.1 0 Ze 1 1 1 1 1 1 1 1",
    b"Rui 24.5 180 75 25.5 0.5 9.5 1 1",
    b"Rui 0 0 0 0 0 0.125 1 1",
    b"Rui 0 0 0 9.996 0 0 1 1",
    b"\x1a\n",
    b"Rui\x1a 25 180 75 10 20 8 1 1",
    b"Rui 25\x1a180 75 10 20 8 1 1",
    b"\x00Rui 25 180 75 10 20 8 1 1",
    b"R\x00ui 25 180 75 10 20 8 1 1 Rui 25 180 75 10 20 8 1 1",
    b"\xff\xfe\x80 25 180 75 10 20 8 1 1",
    b"Rui 25 180 75 10 20 8 1 0\n" * 23 + b"Ana 25 180 75 10 20 8 1 0\n",
    b"Rui 25 180 75 10 20 8 1 0\n" * 24 + b"Ana 25 180 75 10 20 8 1 0\n",
    b"A" * 39 + b" 25 180 75 10 20 8 1 1",
    b"A" * 40 + b" " + RUI + b"1",
    b"--help 25 180 75 10 20 8 1 1",
    # A byte-order mark at the start: UTF-8's makes the input UTF-8, UTF-16's
    # ends it before anything is read.
    b"\xef\xbb\xbf" + RUI + b"1",
    b"\xef\xbb\xbfJo\xc3\xa3o 25 180 75 10 20 8 1 1",
    b"\xef\xbb\xbfJo\xc6o 25 180 75 10 20 8 1 1",
    b"\xef\xbb\xbf",
    b"\xef\xbb",
    b"\xef",
    b"\xef\xbbRui 25 180 75 10 20 8 1 1",
    b"\xff\xfeR\x00u\x00i\x00",
    b"\xfe\xff\x00R\x00u\x00i",
    b"\xff",
    RUI + b"0 \xef\xbb\xbfAna 30 0 0 0 0 0 1 1",
    # Files as Windows tools write them: Notepad's UTF-8, PowerShell's UTF-16.
    b"\xef\xbb\xbfJo\xc3\xa3o\r\n25 180 75\r\n10 20 8 1\r\n1\r\n",
    b"\xff\xfe" + "Rui\r\n25 180 75 10 20 8 1 1\r\n".encode("utf-16-le"),
]

# The report: ties, the best among many, infinities and not-a-number.
REPORTS = [
    b"A 9 0 0 1 0 0 1 0\nB 9 0 0 1 0 0 1 1\n",
    b"A 9 0 0 1 0 0 1 0\nB 9 0 0 2 0 0 1 0\nC 9 0 0 2 0 0 1 1\n",
    b"A 0 0 0 0 0 0 1e39 0 B 0 0 0 0 0 0 1 1",
    b"A 1e39 0 0 1e39 0 0 1 0 B 0 0 0 0 0 0 -1 1",
    b"A 1e39 0 0 1e39 0 0 1 0 B 1e39 0 0 1e39 0 0 1 1",
    b"A 0 1e39 0 0 0 0 0 0 B 0 0 0 1 0 0 -1 1",
    b"A 0 1e39 0 0 0 0 -1e39 0 B 0 1e39 0 0 0 0 1e39 1",
    b"A 1e38 1e38 1e38 1e38 1e38 1e38 1e38 1",
    b"A 3e38 3e38 3e38 3e38 3e38 3e38 1 1",
    b"A 1e30 0 0 0 0 0 1 1",
    b"A 0 0 0 123456789012 0 0 1 1",
    b"A 0 0 0 0 0 0 -1 1",
    b"A 0 0 0 1e-45 0 0 1 1",
    b"A 0.1 0.2 0.3 0.4 0.5 0.6 0.7 1",
    b"A 0 0 0 1 0 0 -0 1",
]


def hostile():
    """Inputs far beyond any operator's, sized for a DOS disk: long words,
    long numbers, long runs of blanks, control bytes."""
    out = [
        b"W" * 20000 + b" " + RUI + b"1",
        RUI.replace(b"25", b"2" + b"5" * 30000) + b"1",
        RUI.replace(b"25", b"0." + b"0" * 30000 + b"25e30000") + b"1",
        RUI.replace(b"25", b"1" + b"0" * 40 + b"e-40") + b"1",
        RUI.replace(b"25", b"1e99999999999999999999") + b"1",
        RUI.replace(b"25", b"1e-99999999999999999999") + b"1",
        b" " * 30000 + RUI + b"\n" * 30000 + b"1",
        b"Rui" + b" -1" * 10000 + b" 25 180 75 10 20 8 1 1",
        b"Rui" + b" x" * 10000 + b" 25 180 75 10 20 8 1 1",
        RUI + b"0" * 20000 + b" 1",
        RUI + b"0x" + b"0" * 20000 + b"1",
        bytes(range(256)) * 40,
        b"\x1a" * 1000 + RUI + b"1",
        b"\x00" * 1000 + b" " + RUI + b"1",
        (RUI + b"0 ") * 100,
    ]
    return out


def random_dialogue(r):
    """A run of a few players whose answers mix numbers of every form,
    refusals, negatives and line ends."""
    def number():
        kind = r.randrange(10)
        if kind == 0:
            return b"-%d" % r.randrange(100)
        if kind == 1:
            return r.choice([b"abc", b"x1", b".", b",", b"-", b"+"])
        if kind == 2:
            return b"%de%d" % (r.randrange(1, 999), r.randrange(-50, 50))
        if kind == 3:
            return (b"%.*f" % (r.randrange(8), r.uniform(0, 300))).replace(
                b".", r.choice([b".", b","]))
        if kind == 4:
            return b"%d" % r.randrange(10 ** r.randrange(1, 12))
        return b"%d" % r.randrange(250)
    def blank():
        return r.choice([b" ", b" ", b"\n", b"  ", b"\t", b"\r\n"])
    parts = []
    for player in range(r.randrange(1, 6)):
        name = bytes(r.choice(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij\x87\x82\xa0\xc6")
                     for _ in range(r.randrange(1, 12)))
        parts.append(name)
        for field in range(7):
            parts.append(blank() + number())
        parts.append(blank() + r.choice([b"0", b"0", b"0", b"1", b"00", b"x"]))
        parts.append(blank())
    text = b"".join(parts)
    if r.randrange(4) == 0:
        text = text[: r.randrange(len(text) + 1)]
    return text


def all_cases(random_count, seed=850):
    r = random.Random(seed)
    return (DIALOGUES + REPORTS + hostile()
            + [random_dialogue(r) for _ in range(random_count)])
