#!/usr/bin/env bash
# Builds the C libraries the page's engine links for WebAssembly, from
# Debian's source packages, once each: FFTW (double precision, no SIMD, no
# threads) into PREFIX/fftw and libsamplerate (for the loop's resampler,
# where a browser will not play at the engine's rate) into
# PREFIX/samplerate. Later runs find them there and do nothing. The sources
# come through a sources list of our own, beside the build, so the
# machine's lists stay as they are.
#   tools/build-web-libraries.sh PREFIX WORKDIR
set -euo pipefail
prefix=${1:?usage: build-web-libraries.sh PREFIX WORKDIR}
work=${2:?usage: build-web-libraries.sh PREFIX WORKDIR}

# The versions the page is tested with; Debian 12 ships them.
fftw_version=3.3.10
fftw_debian=3.3.10-1
samplerate_version=0.2.2
samplerate_debian=0.2.2-3

# emscripten 3.1.6 runs its tools on Node; Debian 12's Node needs both.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS=${NODE_OPTIONS:---no-experimental-fetch}

apt_private=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache::srcpkgcache="
  -o "APT::Sandbox::User=root"
)
lists_ready=0

# Unpacks Debian's source package NAME (the source's name, which the .dsc
# file bears, not a binary package's) at VERSION into FOLDER (afresh).
unpack_source() {
  local name=$1 version=$2 folder=$3
  mkdir -p "$work/apt/lists/partial" "$work/apt/sources.list.d" "$work/source"
  if ((!lists_ready)); then
    printf '%s\n' "deb-src http://deb.debian.org/debian bookworm main" >"$work/apt/sources.list"
    apt-get "${apt_private[@]}" update -qq
    lists_ready=1
  fi
  (cd "$work/source" && apt-get "${apt_private[@]}" source --download-only -qq "$name=$version")
  rm -rf "$folder"
  (cd "$work/source" && dpkg-source --no-check -x "${name}_${version}.dsc" "$folder" >/dev/null)
}

# Runs a step with its output in LOG, shown only when it fails.
logged() {
  local log=$1
  shift
  "$@" >>"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
}

if [[ ! -f $prefix/fftw/lib/libfftw3.a || ! -f $prefix/fftw/include/fftw3.h ]]; then
  source_dir="$work/source/fftw-$fftw_version"
  unpack_source fftw3 "$fftw_debian" "$source_dir"
  log="$work/fftw.log"
  : >"$log"
  cd "$source_dir"
  # Each of configure's checks links a program, which emscripten optimises
  # as hard as the flags say; LDFLAGS=-O0 (last on its command lines) makes
  # those links cheap, and a static library is never linked, so its objects
  # and the configuration (config.h) are the same as with -O3 throughout.
  logged "$log" emconfigure ./configure --disable-fortran --disable-threads --disable-openmp \
    --disable-shared --enable-static CFLAGS=-O3 LDFLAGS=-O0
  # The library's parts, in the order FFTW's own make takes them, then the
  # library: not its benchmark, tests and tools, which the page never runs.
  for part in support kernel simd-support dft rdft reodft api; do
    logged "$log" emmake make -C "$part" -j"$(nproc)"
  done
  logged "$log" emmake make -j"$(nproc)" libfftw3.la
  mkdir -p "$prefix/fftw/lib" "$prefix/fftw/include"
  cp api/fftw3.h "$prefix/fftw/include/"
  cp .libs/libfftw3.a "$prefix/fftw/lib/"
fi

if [[ ! -f $prefix/samplerate/lib/libsamplerate.a ]]; then
  source_dir="$work/source/libsamplerate-$samplerate_version"
  unpack_source libsamplerate "$samplerate_debian" "$source_dir"
  log="$work/samplerate.log"
  : >"$log"
  logged "$log" emcmake cmake -S "$source_dir" -B "$source_dir/build-wasm" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix/samplerate"
  logged "$log" cmake --build "$source_dir/build-wasm" -j"$(nproc)"
  logged "$log" cmake --install "$source_dir/build-wasm"
fi
