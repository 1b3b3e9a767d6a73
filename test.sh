#!/usr/bin/env bash
# Installs what is missing, builds Skyhum and runs every test: the full
# Release build (engine, program, tools, desktop tests), and everything that
# needs no display (the engine, the data sets, the start-up sequence, the
# audio callback, the OSC remote control and the program's owner of them)
# under AddressSanitizer with UndefinedBehaviorSanitizer, and under
# ThreadSanitizer. The sanitizer builds leave out movies and pictures: they
# test neither, and would only compile JUCE's graphics and FFmpeg's users.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSKYHUM_DESKTOP=OFF -DSKYHUM_BENCH=OFF \
  -DSKYHUM_MOVIES=OFF -DSKYHUM_SANITIZE=address,undefined
cmake --build build-asan -j"$jobs"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYHUM_DESKTOP=OFF -DSKYHUM_BENCH=OFF \
  -DSKYHUM_MOVIES=OFF -DSKYHUM_SANITIZE=thread
cmake --build build-tsan -j"$jobs"

status=0
ctest --test-dir build --output-on-failure || status=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure || status=1
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure || status=1

if ((status)); then
  echo "skyhum: some tests failed" >&2
fi
exit $status
