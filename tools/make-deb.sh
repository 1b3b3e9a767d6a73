#!/usr/bin/env bash
# Builds Skyhum's Debian package, skyhum_<version>_<arch>.deb, with CPack from
# the Release build: the same layout `cmake --install` makes, under /usr, with
# dependencies computed by dpkg-shlibdeps.
#   tools/make-deb.sh [-B BUILD_DIR] [-o OUTPUT_DIR]
# BUILD_DIR defaults to build/ in the source tree, OUTPUT_DIR to the current
# folder. Prints the package's path on the last line.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$source_dir/build
output_dir=$PWD

usage() {
  echo "Usage: tools/make-deb.sh [-B BUILD_DIR] [-o OUTPUT_DIR]" >&2
  exit 2
}
while getopts 'B:o:h' flag; do
  case $flag in
    B) build_dir=$OPTARG ;;
    o) output_dir=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
(($# == 0)) || usage
mkdir -p "$output_dir"
output_dir=$(cd "$output_dir" && pwd)

for tool in cpack dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || {
    echo "make-deb: '$tool' is missing; run tools/install-deps.sh build" >&2
    exit 1
  }
done

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target Skyhum skyhum-render skyhum_packaging

# CPack stages the install in its own folder under the build tree and leaves
# the package in build/package; it is moved from there, so that an older
# package never passes for this one.
rm -f "$build_dir"/package/skyhum_*.deb
(cd "$build_dir" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
packages=("$build_dir"/package/skyhum_*.deb)
if ((${#packages[@]} != 1)) || [[ ! -f ${packages[0]} ]]; then
  echo "make-deb: cpack made no package" >&2
  exit 1
fi
mv -f "${packages[0]}" "$output_dir/"
echo "$output_dir/$(basename "${packages[0]}")"
