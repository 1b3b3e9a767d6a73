#!/usr/bin/env python3
"""Only osc/ (and the tests, the latency benchmark, which sends to the
program as a show controller does, and the fuzz target that feeds liblo
packets as the server's socket would) may see liblo: every other source file of the
build is preprocessed with its own flags, and none may reach <lo/lo.h>,
directly or through a header. Takes the build's compile_commands.json."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "common"))
from reached_headers import reaches_or_exit  # noqa: E402

commands = json.load(open(sys.argv[1]))
source_root = os.path.realpath(sys.argv[2])
checked, reaching = 0, []
for entry in commands:
    path = os.path.relpath(os.path.realpath(entry["file"]), source_root)
    if path.startswith(("..", "osc/", "tests/", "fuzz/", "bench/latency_bench.cpp")):
        continue
    checked += 1
    if reaches_or_exit(entry, path, "lo/lo.h"):
        reaching.append(path)

print(f"{checked} source files outside osc/ checked")
for path in reaching:
    print(f"{path} reaches <lo/lo.h>")
sys.exit(1 if reaching or checked == 0 else 0)
