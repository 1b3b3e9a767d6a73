#!/usr/bin/env bash
# Checks of the tree `cmake --install` makes, each run on a fresh install into
# its own temporary prefix (with a space in its path, as a user's may have).
#   installed_tree_test.sh CHECK BUILD_DIR VERSION APP_ID
set -euo pipefail
check=$1 build=$2 version=$3 app_id=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/skyhum-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/installed tree"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a validator; its output must hold no line of the given severities.
expect_clean() {
  local pattern=$1
  shift
  local output status=0
  output=$("$@" 2>&1) || status=$?
  printf '%s\n' "$output"
  ((status == 0)) || fail "$* exited with $status"
  if grep -Eq "$pattern" <<<"$output"; then
    fail "$* reported problems"
  fi
}

# The options a program's --help lists, one per line.
help_options() {
  "$1" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u
}

desktop_entry=$prefix/share/applications/$app_id.desktop

case $check in
layout)
  # Every file a desktop, man and the programs look for, where they look.
  expected=(
    bin/skyhum bin/skyhum-render
    share/skyhum/CMB_Data/README.md
    share/skyhum/sky/README.md share/skyhum/sky/skyhum-data.json
    share/skyhum/sky/planck-2018-tt-full.txt
    share/skyhum/sky/planck-2018-best-fit-lcdm.txt
    share/skyhum/emulator/tt_weights.bin share/skyhum/emulator/textbook_weights.bin
    share/skyhum/emulator/README.md
    "share/applications/$app_id.desktop"
    lib/systemd/user/skyhum.service
    "share/metainfo/$app_id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$app_id.svg"
    share/man/man1/skyhum.1.gz share/man/man1/skyhum-render.1.gz
    share/doc/skyhum/README.md share/doc/skyhum/LICENSE share/doc/skyhum/CMB_Data.md
    share/doc/skyhum/copyright share/doc/skyhum/changelog.gz
  )
  for c in 1 2 3 4 5; do
    for v in min med max; do
      expected+=("share/skyhum/CMB_Data/conf${c}_$v.dat")
    done
  done
  for file in "${expected[@]}"; do
    [[ -f $prefix/$file ]] || fail "$file was not installed"
  done
  for program in bin/skyhum bin/skyhum-render; do
    [[ -x $prefix/$program ]] || fail "$program is not executable"
  done
  cmp -s "$build/bin/CMB_Data/conf3_med.dat" "$prefix/share/skyhum/CMB_Data/conf3_med.dat" ||
    fail "the installed spectra differ from the build tree's"
  # Each PNG is the size its folder names.
  pngs=("$prefix"/share/icons/hicolor/*x*/apps/"$app_id".png)
  ((${#pngs[@]} >= 4)) || fail "only ${#pngs[@]} icon sizes installed"
  for png in "${pngs[@]}"; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    actual=$(identify -format '%wx%h' "$png")
    [[ $actual == "$size" ]] || fail "$png is $actual"
  done
  # Under a user's own prefix the unit goes where systemd looks for a user's
  # units; the prefix's lib folder gets none.
  home="$work/home of a user"
  env -u XDG_DATA_HOME HOME="$home" cmake --install "$build" --prefix "$home/.local" >/dev/null
  [[ -f $home/.local/share/systemd/user/skyhum.service ]] || fail "no user unit in ~/.local/share/systemd/user"
  [[ ! -e $home/.local/lib/systemd ]] || fail "a user unit in ~/.local/lib/systemd, where systemd does not look"
  # Staged with DESTDIR, the tree lands below it and names the real prefix.
  DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/skyhum >/dev/null
  [[ -x $work/stage/opt/skyhum/bin/skyhum-render ]] || fail "DESTDIR install has no bin/skyhum-render"
  grep -qx 'Exec=/opt/skyhum/bin/skyhum' "$work/stage/opt/skyhum/share/applications/$app_id.desktop" ||
    fail "the staged desktop entry does not run /opt/skyhum/bin/skyhum"
  ;;

render)
  # The installed tool finds the installed spectra and weights and renders
  # the loop the build tree renders, byte for byte, also after the tree has
  # been moved.
  (cd "$work" && "$build/bin/skyhum-render" built.wav)
  (cd "$work" && "$prefix/bin/skyhum-render" installed.wav)
  cmp "$work/built.wav" "$work/installed.wav" || fail "the installed tree renders another file"
  # A universe of the textbook box: its weights are found in the tree too.
  (cd "$work" && "$build/bin/skyhum-render" --universe "Omega_k=-0.1 f_b=0.2" built-textbook.wav)
  (cd "$work" && "$prefix/bin/skyhum-render" --universe "Omega_k=-0.1 f_b=0.2" installed-textbook.wav)
  cmp "$work/built-textbook.wav" "$work/installed-textbook.wav" ||
    fail "the installed tree renders another textbook universe"
  mv "$prefix" "$work/moved"
  (cd "$work" && "$work/moved/bin/skyhum-render" moved.wav)
  cmp "$work/built.wav" "$work/moved.wav" || fail "the moved tree renders another file"
  ;;

missing-data)
  # Without its spectra the installed tool fails and names both places tried.
  rm -r "$prefix/share/skyhum/CMB_Data"
  status=0
  (cd "$work" && "$prefix/bin/skyhum-render" out.wav) 2>"$work/err" || status=$?
  cat "$work/err"
  ((status == 1)) || fail "exit status $status, expected 1"
  [[ ! -e $work/out.wav ]] || fail "a file was written"
  (($(wc -l <"$work/err") == 1)) || fail "expected one line on stderr"
  grep -qF "$prefix/bin/CMB_Data" "$work/err" || fail "the message does not name the place beside the program"
  grep -qF "$prefix/share/skyhum/CMB_Data" "$work/err" || fail "the message does not name the installed place"
  ;;

validators)
  expect_clean '(error|warning):' desktop-file-validate "$desktop_entry"
  expect_clean '^[EWIP]:' appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
  grep -qx 'Categories=.*' "$desktop_entry"
  for category in Education Science Astronomy Audio; do
    grep -Eq "^Categories=(.*;)?$category;" "$desktop_entry" || fail "Categories lacks $category"
  done
  for page in skyhum skyhum-render; do
    # man's own check, as lintian runs it: groff must not warn.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page(1): $warnings"
  done
  ;;

man-covers-help)
  # Every option a program's --help lists has an entry of its own in the
  # OPTIONS section of its manual page.
  for page in skyhum skyhum-render; do
    entries=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$prefix/share/man/man1/$page.1.gz" |
      awk '/^[A-Z]/ { inside = ($0 == "OPTIONS") } inside && /^ +--/ { print $1 }')
    [[ -n $entries ]] || fail "$page(1) has no OPTIONS section"
    while read -r option; do
      grep -qxF -- "$option" <<<"$entries" || fail "$page(1) has no entry for $option"
    done < <(help_options "$prefix/bin/$page")
  done
  ;;

version)
  # The one version number, everywhere it is shown.
  [[ $("$prefix/bin/skyhum" --version) == "skyhum $version" ]] || fail "skyhum --version"
  [[ $("$prefix/bin/skyhum-render" --version) == "skyhum-render $version" ]] || fail "skyhum-render --version"
  for page in skyhum skyhum-render; do
    zcat "$prefix/share/man/man1/$page.1.gz" | grep -E '^\.TH ' | grep -qF "\"skyhum $version\"" ||
      fail "$page(1) does not carry version $version"
  done
  grep -qE "<release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"" \
    "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "the AppStream release is not $version"
  zcat "$prefix/share/doc/skyhum/changelog.gz" | sed -n 1p | grep -qF "skyhum ($version)" ||
    fail "the change log's latest entry is not $version"
  ;;

menu-exec)
  # The Exec line runs the installed program, with nothing of this shell's
  # environment: a menu starts it with a bare PATH.
  exec_line=$(grep -m1 '^Exec=' "$desktop_entry")
  program=${exec_line#Exec=}
  program=${program#\"}
  program=${program%\"}
  [[ $program -ef $prefix/bin/skyhum ]] || fail "Exec names '$program', not the installed skyhum"
  [[ $(env -i PATH=/usr/bin:/bin "$program" --version) == "skyhum $version" ]] || fail "the Exec line does not run"
  icon=$(grep -m1 '^Icon=' "$desktop_entry")
  [[ ${icon#Icon=} == "$app_id" && -f $prefix/share/icons/hicolor/48x48/apps/$app_id.png ]] ||
    fail "the entry's icon is not installed"

  # The user unit runs the installed program without a window, and is a
  # unit systemd accepts.
  unit=$prefix/lib/systemd/user/skyhum.service
  exec_start=$(grep -m1 '^ExecStart=' "$unit")
  [[ $exec_start == *" --headless --quiet" ]] || fail "the unit runs '$exec_start'"
  program=${exec_start#ExecStart=}
  program=${program% --headless --quiet}
  program=${program#\"}
  program=${program%\"}
  [[ $program -ef $prefix/bin/skyhum ]] || fail "ExecStart names '$program', not the installed skyhum"
  # A user manager needs a runtime folder; a test has none of its own.
  mkdir -p "$work/runtime"
  XDG_RUNTIME_DIR=$work/runtime expect_clean "$unit" systemd-analyze --user verify --man=no "$unit"
  ;;

*)
  fail "unknown check '$check'"
  ;;
esac
echo "PASS: $check"
