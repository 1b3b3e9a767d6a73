#!/usr/bin/env bash
# Installs what is missing, builds Skyhum and runs every test: the full
# Release build (engine, program, tools, desktop tests, and the page in
# Chromium, whose build makes FFTW and libsamplerate for WebAssembly once
# and keeps them in build/web-build/), and everything that
# needs no display (the engine, the data sets, the start-up sequence, the
# audio callback, the OSC remote control and the program's owner of them)
# under AddressSanitizer with UndefinedBehaviorSanitizer, and under
# ThreadSanitizer. The sanitizer builds leave out movies and pictures: they
# test neither, and would only compile JUCE's graphics and FFmpeg's users.
# Then every fuzz target runs from its corpus for a bounded time (see
# fuzz_seconds), built with clang's libFuzzer and only the libraries the
# targets link. Exits non-zero on any failure or finding.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSKYHUM_WEB_TESTS=ON
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSKYHUM_DESKTOP=OFF -DSKYHUM_BENCH=OFF \
  -DSKYHUM_MOVIES=OFF -DSKYHUM_SANITIZE=address,undefined
cmake --build build-asan -j"$jobs"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYHUM_DESKTOP=OFF -DSKYHUM_BENCH=OFF \
  -DSKYHUM_MOVIES=OFF -DSKYHUM_SANITIZE=thread
cmake --build build-tsan -j"$jobs"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYHUM_FUZZ=ON
cmake --build build-fuzz -j"$jobs"

status=0
ctest --test-dir build --output-on-failure || status=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure || status=1
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure || status=1

# Each target from its corpus and the inputs that once found a fault; what it
# finds new goes to a scratch folder, so the repository's corpus stays as it
# is. 14 targets of 20 s stay inside 5 minutes.
fuzz_seconds=20
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
for fuzzer in build-fuzz/bin/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  inputs=(fuzz/corpus/"$name")
  if [[ -d fuzz/regressions/$name ]]; then
    inputs+=(fuzz/regressions/"$name")
  fi
  mkdir "$fuzz_work/$name"
  # The OSC target's handlers trace to standard output; only libFuzzer's
  # report (standard error) is kept.
  if "$fuzzer" -max_total_time=$fuzz_seconds -timeout=25 -close_fd_mask=1 \
      -artifact_prefix="$fuzz_work/$name-" "$fuzz_work/$name" "${inputs[@]}" >"$fuzz_work/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -o 'cov: [0-9]*' "$fuzz_work/$name.log" | tail -n 1), no finding"
  else
    tail -n 40 "$fuzz_work/$name.log" >&2
    echo "skyhum: fuzz target $name found a fault; its input is now in fuzz/regressions/$name/" >&2
    mkdir -p fuzz/regressions/"$name"
    cp "$fuzz_work/$name"-* fuzz/regressions/"$name"/ 2>/dev/null || true
    status=1
  fi
done

if ((status)); then
  echo "skyhum: some tests failed" >&2
fi
exit $status
