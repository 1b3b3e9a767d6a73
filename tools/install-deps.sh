#!/usr/bin/env bash
# Installs the Debian 12 packages that Skyhum needs and that are missing.
# Does nothing when everything is present.
#   tools/install-deps.sh build   what building and running the program needs
#   tools/install-deps.sh test    that, plus what the tests need
#   tools/install-deps.sh web     what building the page needs (tools/build-web.sh)
set -euo pipefail

build_packages=(
  cmake g++ make pkg-config ccache
  juce-modules-source libfreetype-dev fonts-dejavu-core fonts-liberation
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libgl-dev libgl1-mesa-dri
  portaudio19-dev libasound2-dev libjack-jackd2-dev libasound2-plugins liblo-dev libfftw3-dev
  libsndfile1-dev libsamplerate0-dev libebur128-dev nlohmann-json3-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  libgtest-dev libbenchmark-dev
  scdoc librsvg2-bin dpkg-dev file
)
test_packages=(
  xvfb xauth openbox xdotool wmctrl x11-utils imagemagick
  pulseaudio pulseaudio-utils liblo-tools procps
  desktop-file-utils appstream man-db lintian debootstrap
  python3-numpy python3-scipy
  clang-14 libclang-rt-14-dev
  chromium nodejs
)
# Node's own packages (NodeSource's) bring npm with them; Debian's come apart.
command -v npm >/dev/null || test_packages+=(npm)
# The page: emscripten, Node for its tools, and what unpacks FFTW's source.
web_packages=(emscripten nodejs dpkg-dev)

case "${1:-build}" in
  web) wanted=("${web_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}" "${web_packages[@]}") ;;
  *) wanted=("${build_packages[@]}") ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
((${#missing[@]})) || exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "skyhum: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
