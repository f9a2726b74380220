#!/usr/bin/env python3
"""Builds the program, the plain rendering and the empty programs, and prints
each performance figure beside its goal.

    python3 bench/measure.py [--before TREE] [--no-times] [build-dir]
                                                  (default build-bench)

With --before, the program of another source tree (main, say) is built too,
in build-dir/before, and measured beside this one, a column each.

Instructions are counted by valgrind's callgrind, so they repeat exactly.
Every run has an empty environment (glibc's start costs some 500
instructions an environment variable), or at a terminal only TERM, LANG and
LOCPATH, so that figures taken anywhere compare. Times are the median of
several runs, measured side by side.
"""
import argparse
import fcntl
import os
import pty
import re
import statistics
import struct
import subprocess
import termios
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = inputs = locales = ""
timing = True

# 24 players, one best; 24 tied, every one reported: the most a run writes.
distinct = "".join("P%d %d 180 75 10 20 8 1 %d\n" % (k, 20 + k, 0 if k < 23 else 1)
                   for k in range(24))
tie = "".join("P%d 20 170 70 3 3 3 1 %d\n" % (k, 0 if k < 23 else 1) for k in range(24))
player = "Rui 25 180 75 10 20 8 1 1\n"


def sh(*argv, **kw):
    subprocess.run(argv, check=True, **kw)


def program(name):
    return os.path.join(build, name)


def input_path(name):
    return os.path.join(inputs, name)


def build_tree(tree, folder):
    """The program of the source tree `tree`, built in `folder`."""
    sh("cmake", "-S", tree, "-B", folder, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
       "-DHOCKEY_TESTS=OFF", stdout=subprocess.DEVNULL)
    sh("cmake", "--build", folder, "--target", "hockey", stdout=subprocess.DEVNULL)
    return os.path.join(folder, "hockey")


def write_input(name, text):
    with open(input_path(name), "wb") as f:
        f.write(text.encode())


# The inputs whose instructions a byte are measured: 16 MiB of one piece
# repeated, and the same input with the piece once, whose difference is the
# cost of the bytes alone.
mib16 = 16 << 20
per_byte_inputs = {
    "word": ("", "W", "\n" + player),
    "word-utf8": ("", "W", "\n" + player),
    "accented-utf8": ("", "\u00e3", "\n" + player),
    "refusals": ("Rui", " -1", " 25 180 75 10 20 8 1 1\n"),
}


def build_all():
    os.makedirs(inputs, exist_ok=True)
    os.makedirs(locales, exist_ok=True)
    hockey = build_tree(root, build)
    for name in ("plain", "gen"):
        sh("gcc", "-O2", "-o", program(name), os.path.join(root, "bench", name + ".c"))
    empty = os.path.join(root, "bench", "empty.c")
    sh("gcc", "-O2", "-o", program("empty"), empty)
    sh("gcc", "-O2", "-static", "-o", program("empty-static"), empty)
    sh("gcc", "-O2", "-static", "-o", program("peak"),
       os.path.join(root, "tests", "harness", "peak.c"))
    for charmap in ("UTF-8", "ISO-8859-1"):
        made = os.path.join(locales, "pt_PT." + charmap)
        if not os.path.isdir(made):
            sh("localedef", "-i", "pt_PT", "-f", charmap, made, stdout=subprocess.DEVNULL)
    write_input("distinct", distinct)
    write_input("tie", tie)
    write_input("storm", "Rui" + " -1" * 3_000_000 + " 25 180 75 10 20 8 1 1\n")
    for name, (prefix, piece, suffix) in per_byte_inputs.items():
        count = mib16 // len(piece.encode())
        write_input(name + "-16mib", prefix + piece * count + suffix)
        write_input(name + "-once", prefix + piece + suffix)
    return hockey


def terminal_environment(charset):
    return {"TERM": "xterm", "LANG": "pt_PT." + charset, "LOCPATH": locales}


def callgrind(argv, only=None):
    """callgrind's arguments: all instructions, or those inside `only`."""
    toggle = ["--toggle-collect=" + only] if only else []
    return ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + toggle + argv


def collected(valgrind_log):
    return int(re.search(r"Collected : (\d+)", valgrind_log).group(1))


def instructions(argv, input_name, only=None):
    """Instructions of a redirected run; with `only`, those inside that
    function alone."""
    with open(input_path(input_name)) as stdin:
        log = subprocess.run(callgrind(argv, only), stdin=stdin, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, env={}).stderr
    return collected(log)


def per_byte(argv, name):
    """Instructions a byte of the 16 MiB input `name`, less its one-piece run."""
    big, once = name + "-16mib", name + "-once"
    size = os.path.getsize(input_path(big)) - os.path.getsize(input_path(once))
    return (instructions(argv, big) - instructions(argv, once)) / size


def on_terminal(argv, environment, typed):
    """Runs argv on a new pseudo-terminal of 80 columns, as a shell starts a
    job: a session of its own, the terminal its controlling one, `typed` typed
    ahead. Returns what the run wrote on standard error."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    os.write(master, typed.encode())

    def drain():
        try:
            while os.read(master, 65536):
                pass
        except OSError:  # the terminal is closed: the run has ended
            pass

    reader = threading.Thread(target=drain)
    reader.start()
    child = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                             env=environment, start_new_session=True, text=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    err = child.communicate()[1]
    reader.join()
    os.close(master)
    return err


def traced(argv, environment, typed, *options):
    """The system calls of a run at a terminal, as strace lists them."""
    log = os.path.join(build, "strace.log")
    on_terminal(["strace", "-qq", "-o", log] + list(options) + argv, environment, typed)
    with open(log) as f:
        return f.read().splitlines()


def write_calls(hockey, input_name):
    """Write calls of a fully piped run: input from a pipe, output into one."""
    log = os.path.join(build, "strace.log")
    with open(input_path(input_name), "rb") as f:
        data = f.read()
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=write", "-o", log, hockey],
                   input=data, stdout=subprocess.PIPE, check=False, env={})
    with open(log) as f:
        return sum(1 for line in f if "write(1," in line)


def timed(argv, stdin_path=None, feeder=None):
    """Wall time and peak resident memory (KiB) of one run of argv. The peak
    is taken by the small launcher tests/harness/peak.c: a child forked from
    this Python process would count Python's memory as its own."""
    report = os.path.join(build, "peak.txt")
    stdin = open(stdin_path, "rb") if stdin_path else None
    feed = subprocess.Popen(feeder, stdout=subprocess.PIPE) if feeder else None
    start = time.perf_counter()
    child = subprocess.Popen([program("peak"), report] + argv,
                             stdin=feed.stdout if feed else stdin,
                             stdout=subprocess.DEVNULL, env={})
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


def references():
    """What every program is compared with, measured once."""
    ref = {"empty": instructions([program("empty")], "distinct"),
           "empty static": instructions([program("empty-static")], "distinct")}
    for name in ("distinct", "tie"):
        ref["plain " + name] = instructions([program("plain")], name)
    # The empty static program's system calls, less its execve.
    ref["empty calls"] = len(traced([program("empty-static")], {}, "")) - 1
    if not timing:
        return ref
    ref["storm plain"] = median_of(3, [program("plain")], input_path("storm"))[0]
    gib = str(1 << 30)
    for label, piece in (("word", "W"), ("blanks", " ")):
        feeder = [program("gen"), "", piece, gib, "\n" + player]
        ref["wc " + label] = median_of(3, ["/usr/bin/wc", "-c"], feeder=feeder)[0]
    return ref


def at_terminal(hockey, m):
    """The tied run typed ahead at a terminal of each character set: its
    instructions, its layout's, its system calls and what it opens."""
    utf8, latin1 = terminal_environment("UTF-8"), terminal_environment("ISO-8859-1")
    m["pty utf8"] = collected(on_terminal(callgrind([hockey]), utf8, tie))
    m["pty latin1"] = collected(on_terminal(callgrind([hockey]), latin1, tie))
    layout = collected(on_terminal(callgrind([hockey], only="write_text*"), utf8, tie))
    calls = traced([hockey], utf8, tie)
    first_prompt = next(k for k, line in enumerate(calls) if line.startswith("write(1,"))
    m["calls before prompt"] = first_prompt - 1  # less the execve
    written = sum(int(re.search(r"= (\d+)$", line).group(1))
                  for line in calls if line.startswith("write(1,"))
    m["layout a byte"] = layout / written
    opened = traced([hockey], latin1, tie, "-f", "-e", "trace=openat")
    m["openat latin1"] = opened
    # gconv's modules and the shared libraries that they bring are files
    # named *.so or *.so.N; gconv-modules.cache, which setlocale reads for
    # any locale, is neither.
    m["shared opened"] = sum(1 for line in opened if re.search(r'\.so(\.\d+)*"', line))


def measure(hockey, ref):
    """Every figure of one program."""
    m = {}
    for name in ("distinct", "tie"):
        m[name] = instructions([hockey], name)
        m["score " + name] = instructions([hockey], name, only="score(joga const&)") / 24
        m["writes " + name] = write_calls(hockey, name)
    m["tie utf8"] = instructions([hockey, "--encoding=utf-8"], "tie")
    at_terminal(hockey, m)
    m["word"] = per_byte([hockey], "word")
    m["word utf8"] = per_byte([hockey, "--encoding=utf-8"], "word-utf8")
    m["accented utf8"] = per_byte([hockey, "--encoding=utf-8"], "accented-utf8")
    m["refusals"] = per_byte([hockey], "refusals")

    if not timing:
        return m
    m["storm"], m["storm peak"] = median_of(5, [hockey], input_path("storm"))
    gib = str(1 << 30)
    for label, piece, options in (("word", "W", []), ("blanks", " ", []),
                                  ("word utf8", "W", ["--encoding=utf-8"])):
        feeder = [program("gen"), "", piece, gib, "\n" + player]
        m["gib " + label], m["gib peak " + label] = median_of(3, [hockey] + options,
                                                              feeder=feeder)
    size = 256 << 20
    for label, piece in (("A", "A"), ("ã", "\u00e3")):
        feeder = [program("gen"), "", piece, str(size // len(piece.encode())), "\n" + player]
        m["256 " + label], m["256 peak " + label] = median_of(
            3, [hockey, "--encoding=utf-8"], feeder=feeder)
    return m


def rows(m, ref):
    """(figure, value, goal, met) for every figure of one program."""
    out = []

    def row(figure, value, goal, met):
        out.append((figure, value, goal, met))

    own = m["tie"] - ref["empty static"]
    for name, label, goal in (("distinct", "24 players, one best", 1.5),
                              ("tie", "24 players, all tied", 1.0)):
        ours = m[name]
        row(f"{label}: instructions", f"{ours:,}", "", True)
        row("  / empty dynamic program", f"{ours / ref['empty']:.2f}", f"<= {goal}",
            ours / ref["empty"] <= goal)
        row("  / empty static program", f"{ours / ref['empty static']:.2f}", "", True)
        plain = ref["plain " + name]
        row("  / plain rendering", f"{ours / plain:.2f}", "<= 0.40", ours / plain <= 0.40)
        row("  instructions a score, in software", f"{m['score ' + name]:.0f}", "<= 250",
            m["score " + name] <= 250)
        row("  write calls, fully piped (strace)", str(m["writes " + name]), "<= 3",
            m["writes " + name] <= 3)
    row("all tied: the program's own work (- empty static)", f"{own:,}", "<= 55,000",
        own <= 55_000)
    utf8 = m["tie utf8"] / m["tie"]
    row("all tied, --encoding=utf-8: instructions", f"{m['tie utf8']:,}", "", True)
    row("  / the code page 850 run", f"{utf8:.2f}", "<= 1.1", utf8 <= 1.1)

    row("all tied typed ahead, UTF-8 terminal: instructions", f"{m['pty utf8']:,}",
        "<= 300,000", m["pty utf8"] <= 300_000)
    row("  write_text at the terminal, a byte written", f"{m['layout a byte']:.1f}", "<= 10",
        m["layout a byte"] <= 10)
    calls = m["calls before prompt"]
    row("  system calls before the first prompt (no IUTF8)", str(calls), "<= 75",
        calls <= 75)
    latin1 = m["pty latin1"] / m["pty utf8"]
    row("all tied typed ahead, ISO-8859-1 terminal", f"{m['pty latin1']:,}", "", True)
    row("  / the UTF-8 terminal's", f"{latin1:.2f}", "<= 1.3", latin1 <= 1.3)
    row("  gconv modules and shared libraries opened", str(m["shared opened"]), "0",
        m["shared opened"] == 0)

    for key, label, goal in (("word", "16 MiB word, code page 850", 1.0),
                             ("word utf8", "16 MiB word, UTF-8, ASCII", 1.5),
                             ("accented utf8", "16 MiB word, UTF-8, \u00e3", 4.0),
                             ("refusals", "16 MiB of ' -1', code page 850", 15.0)):
        row(f"{label}: instructions a byte", f"{m[key]:.2f}", f"<= {goal:g}", m[key] <= goal)

    if not timing:
        return out
    speed = ref["storm plain"] / m["storm"]
    row("3 million negative ages: speed-up over plain", f"{speed:.1f}x", ">= 20x", speed >= 20)
    row("  peak resident memory", f"{m['storm peak']} KiB", "< 4096 KiB",
        m["storm peak"] < 4096)
    for key, label, wc in (("word", "1 GiB word", "word"), ("blanks", "1 GiB of blanks", "blanks"),
                           ("word utf8", "1 GiB word, UTF-8", "word")):
        speed = ref["wc " + wc] / m["gib " + key]
        row(f"{label} from a pipe: speed against wc -c", f"{speed:.2f}", ">= 0.5", speed >= 0.5)
        row("  peak resident memory", f"{m['gib peak ' + key]} KiB", "< 8192 KiB",
            m["gib peak " + key] < 8192)
    ratio = m["256 A"] / m["256 ã"]
    row("256 MiB word of \u00e3 in UTF-8: speed against A", f"{ratio:.2f}", ">= 0.33",
        ratio >= 1 / 3)
    peak = max(m["256 peak A"], m["256 peak ã"])
    row("  peak resident memory", f"{peak} KiB", "< 8192 KiB", peak < 8192)
    return out


def main():
    global build, inputs, locales, timing
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build-bench"))
    parser.add_argument("--before", help="another source tree, measured beside this one")
    parser.add_argument("--no-times", action="store_true",
                        help="instructions and system calls only: no timed runs")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    timing = not args.no_times
    inputs = os.path.join(build, "inputs")
    locales = os.path.join(build, "locales")

    hockey = build_all()
    programs = [("this tree", hockey)]
    if args.before:
        programs.insert(0, ("before", build_tree(os.path.abspath(args.before),
                                                 os.path.join(build, "before"))))
    ref = references()
    print("Performance of hockey, measured side by side on this machine, environment empty")
    print(f"  empty program: static {ref['empty static']:,} instructions, "
          f"{ref['empty calls']} system calls; dynamic {ref['empty']:,} instructions")
    print(f"  plain rendering: one best {ref['plain distinct']:,}, "
          f"all tied {ref['plain tie']:,} instructions\n")
    measured = [measure(path, ref) for _, path in programs]
    tables = [rows(m, ref) for m in measured]
    header = "".join(f"{name:>16}" for name, _ in programs)
    print(f"  {'figure':<52}{header}   {'goal':<12}")
    for k, (figure, _, goal, _) in enumerate(tables[-1]):
        values = "".join(f"{table[k][1]:>16}" for table in tables)
        met = "" if not goal else "met" if tables[-1][k][3] else "NOT MET"
        print(f"  {figure:<52}{values}   {goal:<12} {met}")
    print("\nWhat this tree's program opens at a pt_PT.ISO-8859-1 terminal "
          "(strace -f -e trace=openat):")
    for line in measured[-1]["openat latin1"]:
        print("  " + line)

if __name__ == "__main__":
    main()
