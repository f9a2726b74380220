#!/usr/bin/env python3
"""Builds the program, the plain rendering and the empty program, and prints
each performance figure beside its goal.

    python3 bench/measure.py [build-dir]      (default build-bench)

Instructions are counted by valgrind's callgrind, so they repeat exactly;
times are the median of several runs, measured side by side.
"""
import os
import re
import statistics
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-bench"))
inputs = os.path.join(build, "inputs")


def sh(*argv, **kw):
    subprocess.run(argv, check=True, **kw)


def build_all():
    sh("cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
       "-DHOCKEY_TESTS=OFF", stdout=subprocess.DEVNULL)
    sh("cmake", "--build", build, stdout=subprocess.DEVNULL)
    for name in ("empty", "plain", "gen"):
        sh("gcc", "-O2", "-o", os.path.join(build, name), os.path.join(root, "bench", name + ".c"))
    sh("gcc", "-O2", "-static", "-o", os.path.join(build, "peak"), os.path.join(root, "tests", "harness", "peak.c"))
    os.makedirs(inputs, exist_ok=True)
    distinct = "".join("P%d %d 180 75 10 20 8 1 %d\n" % (k, 20 + k, 0 if k < 23 else 1)
                       for k in range(24))
    tie = "".join("P%d 20 170 70 3 3 3 1 %d\n" % (k, 0 if k < 23 else 1) for k in range(24))
    storm = "Rui" + " -1" * 3_000_000 + " 25 180 75 10 20 8 1 1\n"
    for name, text in (("distinct", distinct), ("tie", tie), ("storm", storm)):
        with open(os.path.join(inputs, name), "w") as f:
            f.write(text)


program = lambda name: os.path.join(build, name)
hockey = os.path.join(build, "hockey")


def instructions(binary, input_name, only=None):
    """Instructions of a run; with `only`, those inside that function alone."""
    toggle = ["--toggle-collect=" + only] if only else []
    with open(os.path.join(inputs, input_name)) as stdin:
        err = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                             + toggle + [binary],
                             stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True).stderr
    return int(re.search(r"Collected : (\d+)", err).group(1))


def write_calls(input_name):
    """Write calls of a fully piped run: input from a pipe, output into one."""
    log = os.path.join(build, "strace.log")
    with open(os.path.join(inputs, input_name), "rb") as f:
        data = f.read()
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=write", "-o", log, hockey],
                   input=data, stdout=subprocess.PIPE, check=False)
    with open(log) as f:
        return sum(1 for line in f if "write(1," in line)


def timed(argv, stdin_path=None, feeder=None):
    """Wall time and peak resident memory (KiB) of one run of argv. The peak
    is taken by the small launcher tests/harness/peak.c: a child forked from this
    Python process would count Python's memory as its own."""
    report = os.path.join(build, "peak.txt")
    stdin = open(stdin_path, "rb") if stdin_path else None
    feed = subprocess.Popen(feeder, stdout=subprocess.PIPE) if feeder else None
    start = time.perf_counter()
    child = subprocess.Popen([program("peak"), report] + argv,
                             stdin=feed.stdout if feed else stdin,
                             stdout=subprocess.DEVNULL)
    if feed:
        feed.stdout.close()
    child.wait()
    elapsed = time.perf_counter() - start
    if feed:
        feed.wait()
    if stdin:
        stdin.close()
    with open(report) as f:
        return elapsed, int(f.read())


def median_of(runs, *args, **kw):
    results = [timed(*args, **kw) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def row(figure, value, goal, ok):
    print(f"  {figure:<58} {value:>16}   goal {goal:<12} {'met' if ok else 'NOT MET'}")


def main():
    build_all()
    print("Performance of hockey, measured side by side on this machine")
    empty = instructions(program("empty"), "distinct")
    # The tied run reports every player: the most the program writes.
    runs = (("distinct", "24 players, one best", 1.5), ("tie", "24 players, all tied", 1.0))
    for name, label, goal in runs:
        ours = instructions(hockey, name)
        plain = instructions(program("plain"), name)
        score = instructions(hockey, name, only="score(joga const&)") / 24
        print(f"\n{label}: instructions (callgrind): hockey {ours:,}, empty program {empty:,}, "
              f"plain rendering {plain:,}")
        row("hockey / empty program", f"{ours / empty:.2f}", f"<= {goal}", ours / empty <= goal)
        row("hockey / plain rendering", f"{ours / plain:.2f}", "<= 0.40", ours / plain <= 0.40)
        row("instructions a score, in software", f"{score:.0f}", "<= 250", score <= 250)
        calls = write_calls(name)
        row("write calls, fully piped (strace)", str(calls), "<= 3", calls <= 3)

    storm = os.path.join(inputs, "storm")
    ours, peak = median_of(5, [hockey], storm)
    plain, _ = median_of(3, [program("plain")], storm)
    print(f"\nRefusal storm, 3 million negative ages: hockey {ours:.3f} s, plain {plain:.3f} s")
    row("speed-up over the plain rendering", f"{plain / ours:.1f}x", ">= 20x", plain / ours >= 20)
    row("peak resident memory", f"{peak} KiB", "< 4096 KiB", peak < 4096)

    gib = str(1 << 30)
    player = "\nRui 25 180 75 10 20 8 1 1\n"
    for label, piece in (("1 GiB word", "W"), ("1 GiB of blanks", " ")):
        feeder = [program("gen"), "", piece, gib, player]
        ours, peak = median_of(3, [hockey], feeder=feeder)
        wc, _ = median_of(3, ["/usr/bin/wc", "-c"], feeder=feeder)
        print(f"\n{label} from a pipe: hockey {ours:.3f} s, wc -c {wc:.3f} s")
        row("speed against wc -c", f"{wc / ours:.2f}", ">= 0.5", wc / ours >= 0.5)
        row("peak resident memory", f"{peak} KiB", "< 8192 KiB", peak < 8192)

    # The same bytes either way: 256 MiB of a two-byte character, or of a letter.
    size = 256 << 20
    accented, ascii = "\u00e3", "A"
    speed, peak = {}, 0
    for piece in (ascii, accented):
        feeder = [program("gen"), "", piece, str(size // len(piece.encode())), player]
        speed[piece], piece_peak = median_of(3, [hockey, "--encoding=utf-8"], feeder=feeder)
        peak = max(peak, piece_peak)
    print(f"\n256 MiB word of UTF-8 from a pipe: {accented} {speed[accented]:.3f} s, "
          f"{ascii} {speed[ascii]:.3f} s")
    ratio = speed[ascii] / speed[accented]
    row("speed of accented input against ASCII", f"{ratio:.2f}", ">= 0.33", ratio >= 1 / 3)
    row("peak resident memory", f"{peak} KiB", "< 8192 KiB", peak < 8192)


if __name__ == "__main__":
    main()
