#!/usr/bin/env python3
"""Only osc/ (and the tests, the latency benchmark, which sends to the
program as a show controller does, and the fuzz target that feeds liblo
packets as the server's socket would) may see liblo: every other source file of the
build is preprocessed with its own flags, and none may reach <lo/lo.h>,
directly or through a header. Takes the build's compile_commands.json."""
import json
import os
import shlex
import subprocess
import sys

commands = json.load(open(sys.argv[1]))
source_root = os.path.realpath(sys.argv[2])
checked, reaching = 0, []
for entry in commands:
    path = os.path.relpath(os.path.realpath(entry["file"]), source_root)
    if path.startswith(("..", "osc/", "tests/", "fuzz/", "bench/latency_bench.cpp")):
        continue
    args = shlex.split(entry["command"])
    out = args.index("-o")
    args = args[:out] + args[out + 2:]
    # The compiler itself, without the cache that launches it.
    while not os.path.basename(args[0]).startswith(("c++", "g++", "gcc", "cc", "clang")):
        args = args[1:]
    args = [a for a in args if a != "-c"]
    result = subprocess.run(args + ["-M", "-MG"], cwd=entry["directory"], capture_output=True, text=True)
    if result.returncode != 0:
        print(f"{path}: cannot list its includes: {result.stderr.strip()}")
        sys.exit(1)
    checked += 1
    if "/lo/lo.h" in result.stdout:
        reaching.append(path)

print(f"{checked} source files outside osc/ checked")
for path in reaching:
    print(f"{path} reaches <lo/lo.h>")
sys.exit(1 if reaching or checked == 0 else 0)
