#!/usr/bin/env bash
# Checks of the Debian package that tools/make-deb.sh builds.
#   debian_package_test.sh deb        BUILD_DIR SOURCE_DIR VERSION
#       the package's name, fields, computed dependencies and contents, and
#       lintian: no errors, and every warning listed in docs/DEVELOPING.md.
#   debian_package_test.sh fresh-root BUILD_DIR SOURCE_DIR VERSION
#       apt installs the package into a fresh minimal Debian 12 root made by
#       debootstrap, with its dependencies; both programs run there and the
#       default render equals the build tree's byte for byte; it uninstalls.
#       Needs root, debootstrap and the network; exits 77 (skipped) without.
# Downloads are cached in BUILD_DIR/package-cache and nowhere else.
set -euo pipefail
check=$1 build=$(cd "$2" && pwd) source=$(cd "$3" && pwd) version=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

# The package's own folder, inside the build tree; removed at exit without
# crossing into anything mounted below it.
new_work_folder() {
  mkdir -p "$build/package-test"
  work=$(mktemp -d "$build/package-test/$check.XXXXXX")
  trap 'rm -rf --one-file-system "$work"' EXIT
  trap 'exit 143' TERM INT
}

make_package() {
  "$source/tools/make-deb.sh" -B "$build" -o "$work" >"$work/make-deb.log" 2>&1 ||
    { cat "$work/make-deb.log"; fail "tools/make-deb.sh failed"; }
  deb=$(tail -n1 "$work/make-deb.log")
  [[ $(basename "$deb") == "skyhum_${version}_$(dpkg --print-architecture).deb" && -f $deb ]] ||
    fail "unexpected package '$deb'"
}

# The first Debian mirror this machine's apt uses for bookworm, and its
# security archive if it has one; one-line and deb822 sources both count.
debian_sources() {
  local files=() file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && files+=("$file")
  done
  ((${#files[@]})) || return 0
  awk '
    /^[ \t]*#/ { next }
    /^deb[ \t]/ {
      uri = ""; suite = ""
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { if (uri == "") uri = $i; else if (suite == "") suite = $i }
      print uri, suite; next
    }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) print uri, $i }
    /^[ \t]*$/ { uri = "" }
  ' "${files[@]}"
}

case $check in
deb)
  new_work_folder
  make_package
  field() { dpkg-deb --field "$deb" "$1"; }
  [[ $(field Package) == skyhum ]] || fail "Package: $(field Package)"
  [[ $(field Version) == "$version" ]] || fail "Version: $(field Version), expected $version"
  [[ $(field Section) == sound ]] || fail "Section: $(field Section)"
  [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
  (($(field Description | wc -l) > 3)) || fail "the description has no long part"
  # Dependencies come from dpkg-shlibdeps: the package of every library the
  # two programs link directly is among them.
  depends=$(field Depends)
  names=$(sed 's/ ([^)]*)//g; s/, /\n/g; s/ | /\n/g' <<<"$depends")
  for program in skyhum skyhum-render; do
    binary=$build/bin/$program
    while read -r soname; do
      library=$(ldd "$binary" | awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }')
      [[ -n $library ]] || fail "$program: ldd does not resolve $soname"
      # With merged /usr a library has two paths, and dpkg knows one of them.
      real=$(readlink -f "$library")
      owner=
      for path in "$library" "$real" "${real#/usr}" "/usr$library"; do
        owner=$(dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1) || owner=
        [[ -z $owner ]] || break
      done
      [[ -n $owner ]] || fail "no package holds $library"
      grep -qxF "$owner" <<<"$names" || fail "Depends lacks $owner (for $soname of $program): $depends"
    done < <(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }')
  done
  # The copyright file is machine-readable.
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/skyhum/copyright | sed -n 1p |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  # The package holds exactly the tree `cmake --install` makes under /usr.
  DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
  (cd "$work/stage" && find . -type f -printf '%P\n' | sort) >"$work/installed"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's#^\./##' | sort >"$work/packaged"
  diff "$work/installed" "$work/packaged" || fail "the package and the installed tree differ"

  lintian --info "$deb" >"$work/lintian" 2>&1 || true
  grep -v 'running with root privileges' "$work/lintian" || true
  ! grep -q '^E:' "$work/lintian" || fail "lintian reports errors"
  while read -r tag; do
    grep -qF "\`$tag\`" "$source/docs/DEVELOPING.md" || fail "lintian warning $tag is not listed in docs/DEVELOPING.md"
  done < <(sed -n 's/^W: [^ ]* \([^ ]*\).*/\1/p' "$work/lintian" | sort -u)
  ;;

fresh-root)
  [[ $(id -u) -eq 0 ]] || skip "making a Debian root with debootstrap needs root"
  command -v debootstrap >/dev/null || skip "debootstrap is not installed"
  unshare --mount --propagation private true 2>/dev/null || skip "cannot make a private mount namespace here"
  mirror=$(debian_sources | awk '$2 == "bookworm" { print $1; exit }')
  security=$(debian_sources | awk '$2 == "bookworm-security" { print $1; exit }')
  [[ -n $mirror ]] || skip "this machine's apt sources name no Debian bookworm mirror"
  # debootstrap downloads with wget, which it depends on.
  wget -q -T 30 --tries=2 --spider "$mirror/dists/bookworm/Release" ||
    skip "the Debian mirror $mirror cannot be reached"
  new_work_folder
  make_package
  (cd "$work" && "$build/bin/skyhum-render" built.wav && "$build/bin/skyhum" --help >built-help.txt)
  cache=$build/package-cache
  mkdir -p "$cache/debootstrap" "$cache/apt/partial"
  # Everything that mounts runs in a private mount namespace, so nothing is
  # mounted on the machine itself and every mount ends with the namespace.
  WORK=$work DEB=$deb MIRROR=$mirror SECURITY=$security CACHE=$cache VERSION=$version \
    unshare --mount --propagation private bash -euo pipefail -c '
    root=$WORK/root
    echo "debootstrap --variant=minbase bookworm from $MIRROR"
    debootstrap --variant=minbase --cache-dir="$CACHE/debootstrap" bookworm "$root" "$MIRROR" \
      >"$WORK/debootstrap.log" 2>&1 || { tail -n 30 "$WORK/debootstrap.log"; exit 1; }
    {
      echo "deb $MIRROR bookworm main"
      echo "deb $MIRROR bookworm-updates main"
      [[ -z $SECURITY ]] || echo "deb $SECURITY bookworm-security main"
    } >"$root/etc/apt/sources.list"
    mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
    mount --bind "$CACHE/apt" "$root/var/cache/apt/archives"
    cp "$DEB" "$root/tmp/"
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

    in_root apt-get update -q >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; exit 1; }
    in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./skyhum_*.deb" >>"$WORK/apt.log" 2>&1 ||
      { cat "$WORK/apt.log"; exit 1; }
    echo "apt-get install ./$(basename "$DEB"): $(grep -c "^Setting up " "$WORK/apt.log") packages set up"

    [[ $(in_root skyhum-render --version) == "skyhum-render $VERSION" ]] || { echo "FAIL: skyhum-render --version"; exit 1; }
    in_root sh -c "cd /tmp && skyhum-render default.wav"
    cmp "$root/tmp/default.wav" "$WORK/built.wav" || { echo "FAIL: the default render differs"; exit 1; }
    in_root skyhum --help >"$WORK/root-help.txt" || { echo "FAIL: skyhum --help failed in the root"; exit 1; }
    cmp "$WORK/root-help.txt" "$WORK/built-help.txt" || { echo "FAIL: skyhum --help prints another text"; exit 1; }
    echo "skyhum-render --version, its default render and skyhum --help are as in the build tree"

    in_root apt-get purge -y -q skyhum >>"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; exit 1; }
    for gone in /usr/bin/skyhum /usr/bin/skyhum-render /usr/share/skyhum /usr/share/doc/skyhum; do
      [[ ! -e $root$gone ]] || { echo "FAIL: $gone is left after purging"; exit 1; }
    done
    echo "apt-get purge skyhum removed it"
  ' || fail "the package did not install, run and uninstall in a fresh root"
  ;;

*)
  fail "unknown check '$check'"
  ;;
esac
echo "PASS: $check"
