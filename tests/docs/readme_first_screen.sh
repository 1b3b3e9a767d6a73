#!/bin/sh
# The README's first screen, as a reader sees it on an 80x24 terminal (long
# lines wrapped at word boundaries, the first 24 rows): it must say what
# Skyhum is and show where "Listen" and "Run it in a show" begin, and not
# open with building and packaging.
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
# The pointers lead to sections that exist.
grep -q '^## Listen$' "$readme" || fail "no section Listen"
grep -q '^## Run it in a show$' "$readme" || fail "no section Run it in a show"
test -f "$(dirname "$readme")/packaging/screenshot.png" || fail "the screenshot is missing"
exit 0
