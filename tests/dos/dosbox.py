"""DOSBox as the DOS tests use it: one session a batch file, headless or on
an X display, with the test files in a folder mounted as drive C."""

import os
import subprocess

CONFIG = """[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[autoexec]
mount c "{folder}"
c:
call {batch}
exit
"""


def batch_lines(lines):
    """A batch file's bytes: DOS line ends."""
    return "".join(line + "\r\n" for line in ["@echo off"] + lines).encode()


def start(folder, batch, headless=True, env=None):
    """Starts DOSBox on `batch` in `folder`; returns the process."""
    conf = os.path.join(folder, "DOSBOX.CNF")
    with open(conf, "w") as f:
        f.write(CONFIG.format(folder=os.path.abspath(folder), batch=batch))
    environment = dict(os.environ if env is None else env)
    environment["SDL_AUDIODRIVER"] = "dummy"
    if headless:
        environment["SDL_VIDEODRIVER"] = "dummy"
    return subprocess.Popen(["dosbox", "-conf", conf, "-noconsole"],
                            env=environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def run(folder, batch, timeout=600):
    """Runs `batch` in a headless DOSBox to its end. DOSBox itself always
    exits 0: what the batch did is found in the files it left."""
    process = start(folder, batch)
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        raise


def statuses(folder, names):
    """The exit status of each case, from the files the batch's IF ERRORLEVEL
    lines append to: a case in S1.TXT ended with 1 or more, in S2.TXT with 2
    or more."""
    def listed(name):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            return set()
        return set(open(path, "rb").read().decode().split())
    at_least_1, at_least_2 = listed("S1.TXT"), listed("S2.TXT")
    return {n: 2 if n in at_least_2 else 1 if n in at_least_1 else 0
            for n in names}


def status_lines(name):
    """The batch lines that record the status of the command before them.
    DOSBox's shell creates a redirection's file even when the IF is false,
    so the lines append, and only a true IF appends anything."""
    return ["if errorlevel 1 echo %s >> S1.TXT" % name,
            "if errorlevel 2 echo %s >> S2.TXT" % name]
