#!/usr/bin/env bash
# Installs what is missing, builds Skyhum (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

if [[ -z "${DISPLAY:-}" ]]; then
  echo "skyhum: no display (DISPLAY is not set): start ./run.sh from a desktop session" >&2
  exit 1
fi
exec build/bin/skyhum "$@"
