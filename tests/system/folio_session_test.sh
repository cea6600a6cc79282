#!/usr/bin/env bash
# A reading session with folio in a real terminal under tmux: the save
# offer, PgDn, a typed page number and Enter back, a scan with its
# highlighted line and Repeat, End, Home, the bookmark with its blink, K,
# and Esc with the closing notice. Every step is checked on the captured
# screen, the colours of the found line cell by cell.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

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

# The page number: row 25 from column 75.
page_number() { pane_row 25 | cut -c75- | tr -d ' '; }
# The colours of the first cell of a row, as "foreground background" in
# the terminal's numbering (blue is 4, bright white 15; where the terminal
# has only 8 colours a bright one is drawn bold). capture-pane -e writes a
# colour only where it changes, so the colours in force at the start of a
# row come from the rows above it.
first_cell_colours() {
  local fg=7 bg=0 bold=0 code
  local -a codes
  while read -r code; do
    code=${code#$'\e['}
    IFS=';' read -ra codes <<<"${code%m}"
    for code in "${codes[@]:-0}"; do
      code=$((10#${code:-0}))
      case $code in
        0) fg=7 bg=0 bold=0 ;;
        1) bold=8 ;;
        22) bold=0 ;;
        3[0-7]) fg=$((code - 30)) ;;
        39) fg=7 ;;
        4[0-7]) bg=$((code - 40)) ;;
        49) bg=0 ;;
        9[0-7]) fg=$((code - 90 + 8)) ;;
      esac
    done
  done < <(tmx capture-pane -p -e -t test |
    awk -v row="$1" 'NR < row { print } NR == row { match($0, /^(\033\[[0-9;]*m)*/); print substr($0, 1, RLENGTH) }' |
    grep -o $'\e\[[0-9;]*m')
  echo "$((fg | bold)) $bg"
}

# Waits up to 5 seconds for a row to match an extended regular expression.
wait_row() {
  local number=$1 pattern=$2 i
  for ((i = 0; i < 250; i++)); do
    pane_row "$number" | grep -Eq -- "$pattern" && return 0
    sleep 0.02
  done
  return 1
}
# expect_row STEP ROW PATTERN: the row comes to show the pattern.
expect_row() {
  wait_row "$2" "$3" || fail "$1: row $2 is '$(pane_row "$2")', expected /$3/"
}
expect_page() {
  wait_row 25 "ESC=End +$2 *\$" || fail "$1: page number '$(page_number)', expected $2"
}
# expect_colours STEP ROW "FG BG": the row's first cell has the colours.
expect_colours() {
  local colours
  colours=$(first_cell_colours "$2")
  [[ $colours == "$3" ]] || fail "$1: row $2 has colours '$colours', expected '$3'"
}

# Keys go one at a time, each once the screen shows the one before, so that
# a failure names the key that did not arrive.
type_text() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    pane_keys -l "${text:i:1}"
    wait_row 25 "^.{11}${text:0:i+1}" || fail "typing $text: row 25 is '$(pane_row 25)'"
  done
}

# ---- The session ----

tmux_start 80 25
pane_run ./folio book.txt

expect_row "start" 25 '^Save Index to disk for faster future loading \(Y/N - only 46 bytes\) \?'
pane_keys y
expect_row "first page" 1 '^Line 0001 of the book\.'
expect_row "first page" 24 '^Line 0024 of the book\.'
expect_row "status line" 25 '^↑ ↓ ← → PgUp, PgDn, Home, End, Pg #, \[A\]lign, \[S\]can, \[R\]epeat, ESC=End'
expect_page "first page" 1
expect_colours "first page" 1 "7 4"
expect_colours "status line" 25 "15 0"
[[ -s "$work/book.NDX" ]] || fail "the save offer wrote no book.NDX"

pane_keys PageDown
expect_row "PgDn" 1 '^Line 0025 '
expect_page "PgDn" 2

# A typed page number, then Enter alone back to where the jump was made.
pane_keys 4
wait_row 25 ' 4 *$' || fail "page field: row 25 is '$(pane_row 25)'"
pane_keys 2
wait_row 25 ' 42 *$' || fail "page field: row 25 is '$(pane_row 25)'"
pane_keys Enter
expect_row "page 42" 1 '^Line 0985 '
expect_page "page 42" 42
pane_keys Enter
expect_row "Enter back" 1 '^Line 0025 '
expect_page "Enter back" 2

# The scan: the found line's page at the top, the line bright on its row.
pane_keys S
expect_row "scan prompt" 25 '^Scan For : *$'
type_text treasure
pane_keys Enter
expect_row "scan" 1 '^Line 0769 '
expect_row "scan" 9 '^Line 0777 hides the treasure\.'
expect_page "scan" 33
expect_colours "scan" 9 "15 4"
expect_colours "scan" 8 "7 4"
expect_colours "scan" 10 "7 4"

# Repeat right after a find goes on from the line after it.
pane_keys r
expect_row "repeat" 12 '^Line 1500 holds more treasure\.'
expect_row "repeat" 1 '^Line 1489 '
expect_page "repeat" 63
expect_colours "repeat" 12 "15 4"
expect_colours "repeat" 9 "7 4"

pane_keys End
expect_row "End" 1 '^Line 1681 '
expect_row "End" 20 '^Line 1700 '
expect_row "End" 21 '^ *$'
expect_page "End" 71
expect_colours "End: the highlight lasts one key" 12 "7 4"

pane_keys Home
expect_row "Home" 1 '^Line 0001 '
expect_page "Home" 1

# The bookmark: the page number blinks twice when it is set.
pane_keys PageDown
expect_page "PgDn" 2
pane_keys PageDown
expect_page "PgDn" 3
pane_keys Down
expect_row "Down" 1 '^Line 0050 '
pane_keys Down
expect_row "Down" 1 '^Line 0051 '
pane_keys m
for blink in 1 2; do
  wait_row 25 'ESC=End *$' || fail "M: the page number did not blink off ($blink)"
  expect_page "M blink $blink" 3
done
# A key typed while the page number blinks is kept, and taken once the
# blink is over.
pane_keys End
expect_row "End" 1 '^Line 1681 '
pane_keys k
expect_row "K" 1 '^Line 0051 '
expect_row "K" 22 '^Line 0072 '
check "K: row 22, the last line of page 3, is underlined" grep -qx 22 <<<"$(underlined_rows)"
expect_row "K" 23 '^Line 0073 '
expect_row "K" 24 '^Line 0074 '
expect_page "K" 3

pane_keys Escape
pane_wait_exit
[[ ${exit_code:-} == 0 ]] || fail "Esc: exit code '${exit_code:-}', expected 0"
expect_text "closing notice" "Folio: thank you for reading."
expect_text "closing notice" "Come back to your book any time."

# Only the bookmark fields changed: block 1, page 2, line 2.
bookmark=$(od -An -tx1 -j4 -N6 "$work/book.NDX" | tr -s ' ' | sed 's/^ //')
[[ $bookmark == "01 00 02 00 02 00" ]] || fail "bookmark fields in book.NDX are '$bookmark'"

if ((failures > 0)); then
  echo "the screen at the end:"
  pane_screen | sed 's/^/  | /'
fi
finish
