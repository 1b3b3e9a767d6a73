#!/usr/bin/env bash
# Installs what is missing, builds Skyhum (Release) and starts it.
#   ./run.sh [OPTIONS]   the desktop program, with its options
#   ./run.sh --web       the page instead, built and served on 127.0.0.1
set -euo pipefail
cd "$(dirname "$0")"

if [[ "${1:-}" == --web ]]; then
  # Port 8596 unless WEB_PORT names another.
  port=${WEB_PORT:-8596}
  tools/build-web.sh build-web/page
  echo "Skyhum's page: http://127.0.0.1:$port/ (Ctrl+C stops serving)"
  exec python3 -m http.server --bind 127.0.0.1 --directory build-web/page "$port"
fi

tools/install-deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

if [[ -z "${DISPLAY:-}" ]]; then
  echo "skyhum: no display (DISPLAY is not set): start ./run.sh from a desktop session" >&2
  exit 1
fi
exec build/bin/skyhum "$@"
