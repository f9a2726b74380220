#!/usr/bin/env python3
"""The DOS zip as cpack makes it: HOCKEY.COM, LEIAME.TXT, EXEMPLO.TXT and
LICENSE.TXT, 8.3 names, texts in code page 850 with CR LF line ends; then
the unpacked program run in DOSBox on EXEMPLO.TXT as LEIAME.TXT says,
against the Linux program. Last, the zip is the same bytes from another
build tree, and with SOURCE_DATE_EPOCH set to the commit's time, every
entry stamped with that time.

usage: package.py BUILD-DOS LINUX-HOCKEY"""

import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

NAMES = ["EXEMPLO.TXT", "HOCKEY.COM", "LEIAME.TXT", "LICENSE.TXT"]
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def pack(build, work, epoch=None):
    """The zip that cpack makes in `build`, into `work`: its path. The
    environment's SOURCE_DATE_EPOCH is left out unless `epoch` is given."""
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = epoch
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run(["cpack", "-G", "ZIP", "-B", work], cwd=build, env=env,
                   check=True, stdout=subprocess.DEVNULL)
    zips = [f for f in os.listdir(work) if f.endswith("-dos.zip")]
    return os.path.join(work, zips[0]) if len(zips) == 1 else None


def main():
    build, program = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = os.path.join(build, "package")
    zip_path = pack(build, work)
    if zip_path is None:
        print("package: cpack made no one zip in " + work)
        return 1
    failures = []
    def expect(what, ok):
        if not ok:
            failures.append(what)
    unpacked = os.path.join(work, "C")
    with zipfile.ZipFile(zip_path) as z:
        names = sorted(z.namelist())
        z.extractall(unpacked)
    expect("the files %s" % names, names == NAMES)
    for name in names:
        expect(name + ": an 8.3 name",
               re.fullmatch(r"[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?", name))
    with open(os.path.join(build, "HOCKEY.COM"), "rb") as f:
        built = f.read()
    with open(os.path.join(unpacked, "HOCKEY.COM"), "rb") as f:
        expect("HOCKEY.COM as built", f.read() == built)
    for name in ("LEIAME.TXT", "EXEMPLO.TXT", "LICENSE.TXT"):
        data = open(os.path.join(unpacked, name), "rb").read()
        expect(name + ": CR LF line ends",
               data.count(b"\n") > 0 and data.count(b"\n") == data.count(b"\r\n")
               and data.count(b"\r") == data.count(b"\r\n"))
    leiame = open(os.path.join(unpacked, "LEIAME.TXT"), "rb").read()
    expect("LEIAME.TXT in code page 850",
           "p\u00e1gina de c\u00f3digo 850".encode("cp850") in leiame
           and "KEYB PO 850" in leiame.decode("cp850"))
    expect("LEIAME.TXT: answers from a file",
           b"HOCKEY < EXEMPLO.TXT > RESULT.TXT" in leiame)
    # It fits an 80-column screen, and each heading's underline is as long
    # as the heading (a byte a character).
    lines = leiame.split(b"\r\n")
    for number, line in enumerate(lines, 1):
        expect("LEIAME.TXT:%d: %d characters" % (number, len(line)),
               len(line) <= 79)
        if number > 1 and line and set(line) <= set(b"=-"):
            expect("LEIAME.TXT:%d: an underline as long as its heading"
                   % number, len(line) == len(lines[number - 2]))

    with open(os.path.join(unpacked, "RUN.BAT"), "wb") as f:
        f.write(dosbox.batch_lines(["HOCKEY < EXEMPLO.TXT > RESULT.TXT"]
                                   + dosbox.status_lines("R")))
    dosbox.run(unpacked, "RUN.BAT", timeout=60)
    example = open(os.path.join(unpacked, "EXEMPLO.TXT"), "rb").read()
    want = subprocess.run([program], input=example,
                          capture_output=True).stdout.replace(b"\n", b"\r\n")
    result = os.path.join(unpacked, "RESULT.TXT")
    expect("EXEMPLO.TXT answered as on Linux", os.path.exists(result)
           and open(result, "rb").read() == want)
    # Its best player is the accented one, so that a wrong encoding shows.
    expect("EXEMPLO.TXT's best is Jo\u00e3o",
           "do Jo\u00e3o com".encode("cp850") in want)
    expect("status 0", dosbox.statuses(unpacked, ["R"])["R"] == 0)

    # The same commit gives the same zip: from another tree, and with
    # SOURCE_DATE_EPOCH set to the time it takes unset, the commit's.
    commit_time = subprocess.run(
        ["git", "-C", SOURCE, "log", "-1", "--format=%ct"], check=True,
        capture_output=True, text=True).stdout.strip()
    with zipfile.ZipFile(zip_path) as z:
        stamps = {(i.date_time, len(i.extra)) for i in z.infolist()}
    # A zip counts seconds two at a time.
    when = time.gmtime(int(commit_time) // 2 * 2)[:6]
    expect("every entry at the commit's time, no extra field (time, its "
           "length): %s" % stamps,
           stamps == {(when, 0)})
    again = os.path.join(work, "again")
    subprocess.run(["cmake", "-S", SOURCE, "-B", again, "-G", "Ninja",
                    "--toolchain", os.path.join(SOURCE, "cmake", "dos.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", again], check=True,
                   stdout=subprocess.DEVNULL)
    first = open(zip_path, "rb").read()
    other = pack(again, os.path.join(work, "again-zip"))
    expect("the same zip from another tree",
           other and open(other, "rb").read() == first)
    stamped = pack(build, os.path.join(work, "stamped"), commit_time)
    expect("the same zip with SOURCE_DATE_EPOCH=%s" % commit_time,
           stamped and open(stamped, "rb").read() == first)
    for f in failures:
        print("package: " + f)
    print("%s: %s, %d failed" % (os.path.basename(zip_path), " ".join(names),
                                 len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
