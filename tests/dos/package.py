#!/usr/bin/env python3
"""The DOS zip as cpack makes it: HOCKEY.COM, LEIAME.TXT, EXEMPLO.TXT and
LICENSE.TXT, 8.3 names, texts in code page 850 with CR LF line ends; then
the unpacked program run in DOSBox on EXEMPLO.TXT as LEIAME.TXT says,
against the Linux program.

usage: package.py BUILD-DOS LINUX-HOCKEY"""

import os
import re
import shutil
import subprocess
import sys
import zipfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

NAMES = ["EXEMPLO.TXT", "HOCKEY.COM", "LEIAME.TXT", "LICENSE.TXT"]


def main():
    build, program = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = os.path.join(build, "package")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run(["cpack", "-G", "ZIP", "-B", work], cwd=build, check=True,
                   stdout=subprocess.DEVNULL)
    zips = [f for f in os.listdir(work) if f.endswith("-dos.zip")]
    failures = []
    def expect(what, ok):
        if not ok:
            failures.append(what)
    expect("one zip", len(zips) == 1)
    unpacked = os.path.join(work, "C")
    with zipfile.ZipFile(os.path.join(work, zips[0])) as z:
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
    expect("status 0", dosbox.statuses(unpacked, ["R"])["R"] == 0)
    for f in failures:
        print("package: " + f)
    print("%s: %s, %d failed" % (zips[0], " ".join(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
