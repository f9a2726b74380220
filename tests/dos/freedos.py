"""A real DOS kernel as the DOS tests use it: the FreeDOS boot floppy
(FreeDOS's kernel and its shell, FreeCOM) in QEMU on an emulated 486 with
its 387, the test files on a hard disk image as drive C, made and read back
with mtools. A session is one batch file that the floppy's AUTOEXEC.BAT
calls; then MACHINE.COM /Q ends the machine, or the shell's prompt is left
for a typed session, which sends keys and reads video memory and the BIOS
data area through QEMU's QMP socket.

The floppy is the one HOCKEY_FREEDOS_IMAGE names, checked by its SHA-256;
it is never written: each session boots a copy."""

import hashlib
import json
import os
import shutil
import socket
import struct
import subprocess
import time

IMAGE_VARIABLE = "HOCKEY_FREEDOS_IMAGE"
IMAGE_SHA256 = "2546c15c6cba5814f7a318b1ef4e24158504d73dd24ba6eb6133ffe87686a056"

# Drive C: one FAT16 partition of 64 MiB at sector 63, clusters of 8 KiB
# (fewer disk calls to load a program than the default 1 KiB).
SECTORS = 131072
FIRST = 63
OFFSET = FIRST * 512


def image():
    """The floppy's path, or None where HOCKEY_FREEDOS_IMAGE names none. A
    floppy named but missing or not the one expected, or QEMU or mtools
    missing, is a failure: SystemExit says which."""
    path = os.environ.get(IMAGE_VARIABLE, "")
    if path == "":
        return None
    if not os.path.isfile(path):
        raise SystemExit("FreeDOS: %s names %s, which is not there"
                         % (IMAGE_VARIABLE, path))
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    if digest != IMAGE_SHA256:
        raise SystemExit("FreeDOS: %s is not the floppy expected (SHA-256 %s)"
                         % (path, digest))
    for tool in ("qemu-system-i386", "mformat", "mcopy"):
        if shutil.which(tool) is None:
            raise SystemExit("FreeDOS: %s is missing (.ci/install ci)" % tool)
    return path


def skipped(what):
    print("%s: skipped, %s names no FreeDOS floppy" % (what, IMAGE_VARIABLE))
    return 0


def batch_lines(lines):
    """A batch file's bytes: DOS line ends."""
    return "".join(line + "\r\n" for line in ["@ECHO OFF"] + lines).encode()


def status_lines(name):
    """The batch line that records the status of the command before it:
    FreeCOM gives it as %ERRORLEVEL%."""
    return ["ECHO %s %%ERRORLEVEL%% >> STATUS.TXT" % name]


def statuses(folder, names):
    """The exit status of each case, as the batch recorded it."""
    path = os.path.join(folder, "STATUS.TXT")
    found = {}
    if os.path.exists(path):
        for line in open(path, "rb").read().decode().splitlines():
            words = line.split()
            if len(words) == 2 and words[1].isdigit():
                found[words[0]] = int(words[1])
    return {n: found.get(n) for n in names}


def mtools(*args):
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL)


def make_disk(path, folder):
    """A hard disk image at `path` whose drive C holds what `folder` holds."""
    def chs(sector):
        cylinder, head, s = sector // (16 * 63), sector // 63 % 16, sector % 63 + 1
        return bytes([head, s | (cylinder >> 2 & 0xC0), cylinder & 0xFF])
    mbr = bytearray(512)
    mbr[446:462] = (b"\x80" + chs(FIRST) + b"\x06" + chs(SECTORS - 1)
                    + struct.pack("<II", FIRST, SECTORS - FIRST))
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.write(mbr)
        f.truncate(SECTORS * 512)
    drive = "%s@@%d" % (path, OFFSET)
    mtools("mformat", "-i", drive, "-T", str(SECTORS - FIRST), "-h", "16",
           "-s", "63", "-H", str(FIRST), "-c", "16", "::")
    entries = [os.path.join(folder, n) for n in sorted(os.listdir(folder))]
    if entries:
        mtools("mcopy", "-s", "-i", drive, *entries, "::")


def read_disk(path, folder):
    """Copies all that drive C holds back into `folder`."""
    mtools("mcopy", "-s", "-n", "-o", "-i", "%s@@%d" % (path, OFFSET), "::/*",
           folder)


def prepare(folder, image_path, batch, end):
    """The floppy's copy and the hard disk for a session of `batch` in
    `folder`, in a folder beside it; returns that folder. FreeCOM reloads
    itself from COMSPEC after each program: from drive C that is four times
    faster than from the floppy."""
    machine = folder.rstrip("/") + ".qemu"
    shutil.rmtree(machine, ignore_errors=True)
    os.makedirs(machine)
    floppy = os.path.join(machine, "FLOPPY.IMG")
    shutil.copyfile(image_path, floppy)
    os.chmod(floppy, 0o644)
    mtools("mcopy", "-o", "-i", floppy, "::COMMAND.COM", folder)
    autoexec = ["SET COMSPEC=C:\\COMMAND.COM", "C:", "CALL " + batch]
    if end:
        autoexec.append("MACHINE.COM /Q")
    with open(os.path.join(machine, "AUTOEXEC.BAT"), "wb") as f:
        f.write(batch_lines(autoexec))
    mtools("mcopy", "-o", "-i", floppy, os.path.join(machine, "AUTOEXEC.BAT"),
           "::AUTOEXEC.BAT")
    make_disk(os.path.join(machine, "DISK.IMG"), folder)
    return machine


def start(machine, qmp=None):
    """QEMU on the session's floppy and disk, headless; returns the
    process. Its status is 1 once MACHINE.COM /Q ended it."""
    command = ["qemu-system-i386", "-m", "16", "-cpu", "486",
               "-drive", "file=%s,format=raw,if=floppy"
               % os.path.join(machine, "FLOPPY.IMG"),
               "-drive", "file=%s,format=raw,if=ide"
               % os.path.join(machine, "DISK.IMG"),
               "-boot", "a", "-nic", "none", "-no-reboot",
               "-display", "none", "-monitor", "none", "-serial", "none",
               "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"]
    if qmp is not None:
        command += ["-qmp", "unix:%s,server,nowait" % qmp]
    return subprocess.Popen(command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def finish(process, machine, folder, timeout):
    """Waits for the machine to end; then what drive C holds is copied back
    into `folder`. A machine that did not end by MACHINE.COM /Q in time is
    a failure."""
    try:
        status = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise SystemExit("FreeDOS: the machine did not end in %d s" % timeout)
    if status != 1:
        raise SystemExit("FreeDOS: QEMU ended with status %d, not by "
                         "MACHINE.COM /Q" % status)
    read_disk(os.path.join(machine, "DISK.IMG"), folder)


def run(folder, image_path, batch, timeout=600):
    """Boots FreeDOS with `folder` as drive C, runs `batch` to its end and
    copies drive C back into `folder`."""
    machine = prepare(folder, image_path, batch, end=True)
    finish(start(machine), machine, folder, timeout)


class Qmp:
    """QEMU's QMP socket: keys in, memory out."""

    def __init__(self, path, process, seconds=30):
        deadline = time.monotonic() + seconds
        self.socket = socket.socket(socket.AF_UNIX)
        while True:
            try:
                self.socket.connect(path)
                break
            except OSError:
                if process.poll() is not None or time.monotonic() > deadline:
                    raise SystemExit("FreeDOS: QEMU's QMP socket never opened")
                time.sleep(0.02)
        self.stream = self.socket.makefile("rwb")
        json.loads(self.stream.readline())  # the greeting
        self.command("qmp_capabilities")
        self.scratch = path + ".mem"

    def command(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name,
                                      "arguments": arguments}).encode() + b"\n")
        self.stream.flush()
        while True:
            answer = json.loads(self.stream.readline())
            if "return" in answer:
                return answer["return"]
            if "error" in answer:
                raise SystemExit("FreeDOS: QMP %s: %s" % (name, answer["error"]))

    def press(self, keys):
        """Presses `keys` (QEMU's key codes) together, then lets them go."""
        def event(key, down):
            return {"type": "key", "data": {"down": down, "key": {
                "type": "qcode", "data": key}}}
        self.command("input-send-event",
                     events=[event(k, True) for k in keys]
                     + [event(k, False) for k in reversed(keys)])
        time.sleep(0.02)

    def memory(self, address, size):
        self.command("pmemsave", val=address, size=size, filename=self.scratch)
        with open(self.scratch, "rb") as f:
            return f.read()

    def screen(self):
        """What the text screen shows: its rows (characters), the set of
        attributes, and the cursor as row and column, from video memory and
        the BIOS data area."""
        bios = self.memory(0x400, 0x100)
        columns = bios[0x4A]
        rows = bios[0x84] + 1 if bios[0x84] else 25
        cells = self.memory(0xB8000, columns * rows * 2)
        return {"rows": [bytes(cells[r * columns * 2:(r + 1) * columns * 2:2])
                         for r in range(rows)],
                "attributes": set(cells[1::2]),
                "cursor": (bios[0x51], bios[0x50]),
                "area": bios[0xF0:0x100].split(b"\0")[0]}


# QEMU's key codes for the characters the typed sessions type.
KEYS = {" ": ["spc"], "\n": ["ret"], ".": ["dot"], "-": ["minus"],
        "/": ["slash"], "\\": ["backslash"], ":": ["shift", "semicolon"],
        "%": ["shift", "5"], "_": ["shift", "minus"],
        "<": ["shift", "comma"], ">": ["shift", "dot"]}


def keys_of(character):
    if character.isdigit() or "a" <= character <= "z":
        return [character]
    if "A" <= character <= "Z":
        return ["shift", character.lower()]
    return KEYS[character]
