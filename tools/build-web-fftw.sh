#!/usr/bin/env bash
# Builds FFTW (double precision, no SIMD, no threads) for WebAssembly from
# Debian's source package, once: the library lands in PREFIX and later runs
# find it there and do nothing. The source comes through a sources list of
# our own, beside the build, so the machine's lists stay as they are.
#   tools/build-web-fftw.sh PREFIX WORKDIR
set -euo pipefail
prefix=${1:?usage: build-web-fftw.sh PREFIX WORKDIR}
work=${2:?usage: build-web-fftw.sh PREFIX WORKDIR}

# The version the page is tested with; Debian 12 ships it.
fftw_version=3.3.10

if [[ -f $prefix/lib/libfftw3.a && -f $prefix/include/fftw3.h ]]; then
  exit 0
fi

mkdir -p "$work/apt/lists/partial" "$work/apt/sources.list.d" "$work/source"
printf '%s\n' "deb-src http://deb.debian.org/debian bookworm main" >"$work/apt/sources.list"
apt_private=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache::srcpkgcache="
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_private[@]}" update -qq
(cd "$work/source" && apt-get "${apt_private[@]}" source --download-only -qq "fftw3=${fftw_version}-1")
source_dir="$work/source/fftw-$fftw_version"
rm -rf "$source_dir"
(cd "$work/source" && dpkg-source --no-check -x fftw3_"${fftw_version}"-1.dsc "$source_dir" >/dev/null)

# emscripten 3.1.6 runs its tools on Node; Debian's Node 20 needs both.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS=${NODE_OPTIONS:---no-experimental-fetch}
cd "$source_dir"
emconfigure ./configure --prefix="$prefix" --disable-fortran --disable-threads --disable-openmp \
  --disable-shared --enable-static CFLAGS=-O3 >"$work/fftw-configure.log" 2>&1 ||
  { tail -n 30 "$work/fftw-configure.log" >&2; exit 1; }
# The library alone: FFTW's own tests and tools would double the time.
emmake make -j"$(nproc)" libfftw3.la >"$work/fftw-make.log" 2>&1 || { tail -n 30 "$work/fftw-make.log" >&2; exit 1; }
mkdir -p "$prefix/lib" "$prefix/include"
cp api/fftw3.h "$prefix/include/"
cp .libs/libfftw3.a "$prefix/lib/"
