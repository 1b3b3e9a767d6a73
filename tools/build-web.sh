#!/usr/bin/env bash
# Builds Skyhum's page into OUTDIR: index.html and one classic script,
# skyhum.js, holding the WebAssembly engine with the shipped sets and the
# emulator's weights, the worklet's source and the page's script. The
# folder works from any static web server and opened from disk (file://).
# Installs what it needs from Debian (emscripten; the sources of FFTW and
# libsamplerate, built for WebAssembly once and kept in the build folder).
#   tools/build-web.sh OUTDIR
# SKYHUM_WEB_BUILD names the build folder (default: build-web).
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: tools/build-web.sh OUTDIR" >&2
  exit 2
fi
out=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYHUM_WEB_BUILD:-$root/build-web}
mkdir -p "$build"
build=$(cd "$build" && pwd)

"$root"/tools/install-deps.sh web
# emscripten 3.1.6 runs its tools on Node; Debian 12's Node needs both.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS=${NODE_OPTIONS:---no-experimental-fetch}

"$root"/tools/build-web-libraries.sh "$build/libraries" "$build/libraries-work"

# JSON's headers alone, without the rest of /usr/include.
mkdir -p "$build/include"
ln -sfn /usr/include/nlohmann "$build/include/nlohmann"

emcmake cmake -S "$root" -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DSKYHUM_WEB_LIBRARIES="$build/libraries" -DSKYHUM_WEB_INCLUDE="$build/include" >"$build/configure.log" ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build/cmake" -j"$(nproc)" --target skyhum_page

mkdir -p "$out"
cp "$root/web/index.html" "$out/index.html"
# One script: the engine, then the worklet's source as a string (a data:
# URL is the only way a page opened from disk can load a worklet), then the
# page.
node -e '
const fs = require("fs");
const [engine, worklet, page, target] = process.argv.slice(1);
fs.writeFileSync(target, fs.readFileSync(engine, "utf8") +
  "\nvar skyhumWorkletSource = " + JSON.stringify(fs.readFileSync(worklet, "utf8")) + ";\n" +
  fs.readFileSync(page, "utf8"));
' "$build/cmake/bin/skyhum_page.js" "$root/web/worklet.js" "$root/web/page.js" "$out/skyhum.js"
echo "skyhum: the page is in $out ($(du -sh "$out" | cut -f1)); open $out/index.html"
