#!/usr/bin/env python3
"""The window (ui/) and the sound output (audio/) do not compile against the
engine's FFT library: no file of theirs reaches <fftw3.h>, directly or
through a header of core/ or engine/. Every source file of theirs in the
build is preprocessed with its own flags, every header of theirs with the
flags of the folder's source file that has the most, so that a header no
source includes is held to it too. Takes the build's compile_commands.json
and the source root."""
import glob
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "common"))
from reached_headers import reaches_or_exit  # noqa: E402

FOLDERS = ("ui", "audio")

commands = json.load(open(sys.argv[1]))
source_root = os.path.realpath(sys.argv[2])


def folder_of(entry):
    path = os.path.relpath(os.path.realpath(os.path.join(entry["directory"], entry["file"])), source_root)
    return path.split(os.sep)[0], path


checked, reaching = 0, []
flags_of_folder = {}
for entry in commands:
    folder, path = folder_of(entry)
    if folder not in FOLDERS:
        continue
    if len(entry.get("command", "")) > len(flags_of_folder.get(folder, {}).get("command", "")):
        flags_of_folder[folder] = entry
    checked += 1
    if reaches_or_exit(entry, path, "fftw3.h"):
        reaching.append(path)

for folder in FOLDERS:
    if folder not in flags_of_folder:
        print(f"{folder}/: no source file of it in the build")
        sys.exit(1)
    for header in sorted(glob.glob(os.path.join(source_root, folder, "*.h"))):
        path = os.path.relpath(header, source_root)
        checked += 1
        if reaches_or_exit(flags_of_folder[folder], path, "fftw3.h", header):
            reaching.append(path)

print(f"{checked} files of {', '.join(f + '/' for f in FOLDERS)} checked")
for path in reaching:
    print(f"{path} reaches <fftw3.h>")
sys.exit(1 if reaching else 0)
