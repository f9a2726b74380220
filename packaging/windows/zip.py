"""Writes a zip of a folder's files under one top folder, byte for byte the
same for the same files: names in order, one fixed time, no extra fields.

    zip.py ZIP FOLDER TOP EPOCH
"""
import os
import sys
import time
import zipfile


def main(zip_path, folder, top, epoch):
    when = time.gmtime(int(epoch))[:6]
    names = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name in sorted(names):
            info = zipfile.ZipInfo(top + "/" + name, date_time=when)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix modes to differ
            with open(os.path.join(folder, name), "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main(*sys.argv[1:])
