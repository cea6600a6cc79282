#!/usr/bin/env bash
# A reading session with folio in a real terminal under tmux: the save
# offer, PgDn, a typed page number and Enter back, a scan with its
# highlighted line and Repeat, End, Home, the bookmark with its blink, K,
# and Esc with the closing notice. Every step is checked on the captured
# screen; the colours of the found line on the screen with its escapes.

set -u
: "${FOLIO:?FOLIO must name the built folio}"

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed, so folio cannot be run in a terminal"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/folio-session-XXXXXX")
socket="folio-session-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A book of 1,700 lines: 7 full blocks and 20 lines of block 8, so 71
# pages. Line 777 (block 4, page 2, row 8) and line 1500 (block 7, page 2,
# row 11) hold the word treasure.
for ((n = 1; n <= 1700; n++)); do
  case $n in
    777) printf 'Line 0777 hides the treasure.\r\n' ;;
    1500) printf 'Line 1500 holds more treasure.\r\n' ;;
    *) printf 'Line %04d of the book.\r\n' "$n" ;;
  esac
done >"$work/book.txt"

# ---- Screen helpers ----

screen() { tmx capture-pane -p -t folio; }
row() { screen | sed -n "${1}p"; }
# The escape sequences at the start of a row of the screen with colours:
# a row in a colour of its own starts with the sequence that selects it.
leading_sgr() { tmx capture-pane -p -e -t folio | sed -n "${1}p" | grep -o $'^\\(\e\\[[0-9;]*m\\)*'; }
# The page number: row 25 from column 75.
page_number() { row 25 | cut -c75- | tr -d ' '; }

# Waits up to 5 seconds for a row to match an extended regular expression.
wait_row() {
  local number=$1 pattern=$2 i
  for ((i = 0; i < 250; i++)); do
    row "$number" | grep -Eq -- "$pattern" && return 0
    sleep 0.02
  done
  return 1
}
# expect_row STEP ROW PATTERN: the row shows the pattern (after waiting).
expect_row() {
  wait_row "$2" "$3" || fail "$1: row $2 is '$(row "$2")', expected /$3/"
}
expect_page() {
  wait_row 25 "ESC=End +$2 *\$" || fail "$1: page number '$(page_number)', expected $2"
}
# folio discards keys typed ahead of the one it waits for, as the PC did,
# so keys go one at a time, each once the screen shows the one before.
key() {
  tmx send-keys -t folio "$@"
}
type_text() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    key -l "${text:i:1}"
    wait_row 25 "^.{11}${text:0:i+1}" || fail "typing $text: row 25 is '$(row 25)'"
  done
}

# ---- The session ----

tmx new-session -d -s folio -x 80 -y 25 \
  "cd '$work' && LANG=C.UTF-8 '$FOLIO' book.txt; echo \$? >'$work/exit-code'; sleep 600"

expect_row "start" 25 '^Save Index to disk for faster future loading \(Y/N - only 46 bytes\) \?'
key y
expect_row "first page" 1 '^Line 0001 of the book\.'
expect_row "first page" 24 '^Line 0024 of the book\.'
expect_row "status line" 25 '^↑ ↓ ← → PgUp, PgDn, Home, End, Pg #, \[A\]lign, \[S\]can, \[R\]epeat, ESC=End'
expect_page "first page" 1
[[ -s "$work/book.NDX" ]] || fail "the save offer wrote no book.NDX"

key NPage
expect_row "PgDn" 1 '^Line 0025 '
expect_page "PgDn" 2

# A typed page number, then Enter alone back to where the jump was made.
key 4
wait_row 25 ' 4 *$' || fail "page field: row 25 is '$(row 25)'"
key 2
wait_row 25 ' 42 *$' || fail "page field: row 25 is '$(row 25)'"
key Enter
expect_row "page 42" 1 '^Line 0985 '
expect_page "page 42" 42
key Enter
expect_row "Enter back" 1 '^Line 0025 '
expect_page "Enter back" 2

# The scan: the found line at the top of its page, highlighted on its row.
key S
expect_row "scan prompt" 25 '^Scan For : *$'
type_text treasure
key Enter
expect_row "scan" 1 '^Line 0769 '
expect_row "scan" 9 '^Line 0777 hides the treasure\.'
expect_page "scan" 33
[[ $(leading_sgr 9) == *97* ]] || fail "scan: the found row 9 is not bright white: $(leading_sgr 9 | cat -v)"
[[ $(leading_sgr 10) == *37* ]] || fail "scan: row 10 is not back in white: $(leading_sgr 10 | cat -v)"

key r
expect_row "repeat" 12 '^Line 1500 holds more treasure\.'
expect_row "repeat" 1 '^Line 1489 '
expect_page "repeat" 63
[[ $(leading_sgr 12) == *97* ]] || fail "repeat: the found row 12 is not bright white"
[[ $(leading_sgr 9) != *97* ]] || fail "repeat: row 9 is still highlighted"

key End
expect_row "End" 1 '^Line 1681 '
expect_row "End" 20 '^Line 1700 '
expect_row "End" 21 '^ *$'
expect_page "End" 71
[[ $(leading_sgr 12) != *97* ]] || fail "End: the highlight outlived the next key"

key Home
expect_row "Home" 1 '^Line 0001 '
expect_page "Home" 1

# The bookmark: the page number blinks twice when it is set.
key NPage
expect_page "PgDn" 2
key NPage
expect_page "PgDn" 3
key Down
expect_row "Down" 1 '^Line 0050 '
key Down
expect_row "Down" 1 '^Line 0051 '
key m
for blink in 1 2; do
  wait_row 25 'ESC=End *$' || fail "M: the page number did not blink off ($blink)"
  expect_page "M blink $blink" 3
done
# Keys typed while it blinks would be discarded: let the last pause end.
sleep 0.4
key End
expect_row "End" 1 '^Line 1681 '
key k
expect_row "K" 1 '^Line 0051 '
expect_row "K" 23 '^ *$'
expect_row "K" 24 '^Line 0073 '
expect_page "K" 3

key Escape
for ((i = 0; i < 250; i++)); do
  [[ -s "$work/exit-code" ]] && break
  sleep 0.02
done
[[ $(cat "$work/exit-code" 2>/dev/null) == 0 ]] || fail "Esc: exit code '$(cat "$work/exit-code" 2>/dev/null)', expected 0"
expect_row "closing notice" 1 '^Folio: thank you for reading\.'
expect_row "closing notice" 12 '^ {9}Come back to your book any time\.'

# Only the bookmark fields changed: block 1, page 2, line 2.
bookmark=$(od -An -tx1 -j4 -N6 "$work/book.NDX" | tr -s ' ' | sed 's/^ //')
[[ $bookmark == "01 00 02 00 02 00" ]] || fail "bookmark fields in book.NDX are '$bookmark'"

if ((failures > 0)); then
  echo "$failures check(s) failed; the screen at the end:"
  screen
  exit 1
fi
echo "PASS: folio session"
