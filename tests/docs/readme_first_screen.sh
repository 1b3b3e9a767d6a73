#!/bin/sh
# The README's first screen, as a reader sees it on an 80x24 terminal (long
# lines wrapped at word boundaries, the first 24 rows): it must say what
# Skyhum is, how to get it, and where "Listen" and "Run it in a show" begin,
# and not open with building and packaging.
set -u
readme=$1
# fold counts bytes; the first screen is kept ASCII so that bytes are columns.
screen=$(head -n 40 "$readme" | fold -s -w 80 | head -n 24)
fail() {
    printf 'README first screen: %s\n---\n%s\n---\n' "$1" "$screen"
    exit 1
}
has() { printf '%s\n' "$screen" | grep -q -- "$1"; }

printf '%s\n' "$screen" | LC_ALL=C grep -q '[^ -~]' && fail "holds non-ASCII characters, which fold cannot count"
has '^# Skyhum$' || fail "no title"
has 'hear the cosmic microwave background' || fail "does not say what Skyhum is"
has 'sonification' || fail "does not say it is a sonification, not a recording"
has 'multipole l at l Hz' || fail "does not say how the spectrum becomes sound"
has '(packaging/screenshot.png)' || fail "no screenshot"
has '\[Listen\](#listen)' || fail "no pointer to Listen"
has '\[Run it in a show\](#run-it-in-a-show)' || fail "no pointer to Run it in a show"
has '^## Listen$' || fail "Listen does not begin on the first screen"
has 'apt-get\|lintian\|Debian 12\|CI ' && fail "opens with building or packaging"
# Getting Skyhum: a reader told to install a package learns on the same
# screen where it comes from, unless the source's ./run.sh comes first.
row() { printf '%s\n' "$screen" | grep -n -- "$1" | head -n 1 | cut -d: -f1; }
has 'run\.sh\|apt install' || fail "does not say how to get Skyhum"
if has 'apt install'; then
    if ! has 'tools/make-deb\.sh'; then
        has 'run\.sh' && [ "$(row 'run\.sh')" -le "$(row 'apt install')" ] ||
            fail "installs a package without saying where it comes from, and ./run.sh does not come first"
    fi
fi
# The scripts it names and the sections it points to exist (a heading's
# anchor: lower case, spaces as hyphens, other punctuation dropped).
for script in $(printf '%s\n' "$screen" | grep -o '`\(\./\|tools/\)[a-z_-]*\.sh' | tr -d '`'); do
    test -x "$(dirname "$readme")/$script" || fail "names $script, which is not there"
done
anchors=$(grep '^#' "$readme" | sed 's/^#* //' | tr 'A-Z ' 'a-z-' | tr -cd 'a-z0-9_\n-')
for anchor in $(printf '%s\n' "$screen" | grep -o '(#[^)]*)' | tr -d '(#)'); do
    printf '%s\n' "$anchors" | grep -qx -- "$anchor" || fail "points to #$anchor, which no heading has"
done
test -f "$(dirname "$readme")/packaging/screenshot.png" || fail "the screenshot is missing"
exit 0
