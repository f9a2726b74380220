"""Writes a zip of a folder's files, under one top folder if one is named,
byte for byte the same for the same files: names in order, one fixed time,
no extra fields.

    zip.py ZIP FOLDER EPOCH [TOP]
"""
import os
import sys
import time
import zipfile


def main(zip_path, folder, epoch, top=""):
    # A zip's times start in 1980: an earlier epoch (0, say) takes its first.
    when = time.gmtime(max(int(epoch), 315532800))[:6]
    prefix = top + "/" if top else ""
    names = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name in sorted(names):
            info = zipfile.ZipInfo(prefix + name, date_time=when)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix modes to differ
            with open(os.path.join(folder, name), "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main(*sys.argv[1:])
