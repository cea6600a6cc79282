#!/usr/bin/env bash
# The window of folio in a real terminal under tmux, at 80 x 25, 80 x 24
# and 120 x 40: from every row offset of a page (0 to 23 Downs), paging on
# with Space, PgDn and Down and back with b and PgUp shows consecutive
# lines of the text on every screen, and every move goes on by its own
# number of lines (Space and b by the lines shown), so Space and Down show
# every line exactly once and in order, across page breaks and the edge of
# a block. The last line of a page is underlined, whole, when the line
# after it is shown too, with colours and with NO_COLOR.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# 700 lines: blocks 1 and 2 full (a block is 240 lines, 10 pages of 24).
for ((n = 1; n <= 700; n++)); do printf 'Line %04d of the book.\n' "$n"; done >"$work/book.txt"

# Enough moves by a screenful to pass the edge of block 1 from any offset.
screenfuls=11
# Enough Downs to pass a page break from any offset.
downs=25

# expected_window ROWS TOP: the rows above the status line as they must
# show when line TOP is on row 1, trailing blanks dropped.
expected_window() {
  local rows=$1 top=$2 r
  for ((r = 1; r < rows; r++)); do printf 'Line %04d of the book.\n' "$((top + r - 1))"; done
}

# expected_marks ROWS TOP: the rows underlined then: each last line of a
# page with the next line shown below it.
expected_marks() {
  local rows=$1 top=$2 r
  for ((r = 1; r < rows - 1; r++)); do
    if (((top + r - 1) % 24 == 0)); then echo "$r"; fi
  done
}

shown_window() {
  pane_screen | sed -n "1,$(($1 - 1))p" | sed 's/ *$//'
}

# expect_window NAME ROWS TOP: the window comes to show line TOP on row 1
# and the consecutive lines below it, with the marks where they belong.
expect_window() {
  local name=$1 rows=$2 top=$3 want marks waited=0
  want=$(expected_window "$rows" "$top")
  until [[ $(shown_window "$rows") == "$want" ]]; do
    if ((waited >= 250)); then
      fail "$name: expected line $top and the lines after it on the rows above the status line"
      diff <(printf '%s\n' "$want") <(shown_window "$rows") | sed 's/^/  | /'
      return 1
    fi
    sleep 0.02
    waited=$((waited + 1))
  done
  marks=$(underlined_rows)
  if [[ $marks != "$(expected_marks "$rows" "$top")" ]]; then
    fail "$name: the rows underlined are $(echo $marks), not $(echo $(expected_marks "$rows" "$top"))"
    return 1
  fi
}

# moves NAME ROWS TOP KEY COUNT STEP: presses KEY COUNT times from line TOP
# on row 1; after each press the window must have moved STEP lines (a
# negative STEP moves back). Sets top to the line on row 1 at the end.
moves() {
  local name=$1 rows=$2 key=$4 count=$5 step=$6 i
  top=$3
  for ((i = 1; i <= count; i++)); do
    pane_keys "$key"
    top=$((top + step))
    expect_window "$name: $key $i" "$rows" "$top" || return 1
  done
}

# from_offset NAME ROWS OFFSET: the moves from OFFSET lines down, on the
# folio already showing the first page.
from_offset() {
  local name=$1 rows=$2 offset=$3 start
  # Space and b move by the lines shown, PgDn and PgUp by a page.
  local screenful=$((rows - 1))
  moves "$name" "$rows" 1 Down "$offset" 1 || return
  start=$top
  moves "$name" "$rows" "$start" Space "$screenfuls" "$screenful" &&
    moves "$name" "$rows" "$top" b "$screenfuls" "-$screenful" &&
    moves "$name" "$rows" "$top" PageDown "$screenfuls" 24 &&
    moves "$name" "$rows" "$top" PageUp "$screenfuls" -24 &&
    moves "$name" "$rows" "$top" Down "$downs" 1 &&
    check "$name: back where the moves began" [ "$top" == "$((start + downs))" ]
}

for size in 80x25 80x24 120x40; do
  columns=${size%x*} rows=${size#*x}
  tmux_start "$columns" "$rows"
  for ((offset = 0; offset < 24; offset++)); do
    name="$size, $offset lines down"
    pane_run ./folio book.txt
    expect_window "$name: the first page" "$rows" 1 && from_offset "$name" "$rows" "$offset"
    # Ended however the moves went, so the next case starts on a shell.
    pane_keys q
    pane_wait_exit 10 && check "$name: exit code 0" [ "$exit_code" == 0 ]
  done
done

# The mark in the colours of the text, and with NO_COLOR in the plain look
# of the text: an underline, not a colour, so it shows either way, and the
# line's own characters all stay.
# mark_case NAME ENVIRONMENT FIRST: one line down on 25 rows, row 23
# (line 24, the last of page 1) shows its whole line, every cell of it
# underlined, the first cell FIRST as pane_cells gives it.
mark_case() {
  local name=$1 environment=$2 first=$3 cells
  pane_run sh -c "$environment ./folio book.txt"
  if expect_window "$name: the first page" 25 1; then
    pane_keys Down
    if expect_window "$name: one line down" 25 2; then
      cells=$(pane_cells 23)
      check "$name: row 23, column 1 is '$(head -1 <<<"$cells")'" [ "$(head -1 <<<"$cells")" == "$first" ]
      check "$name: row 23 shows the whole line" \
        [ "$(cut -c1 <<<"$cells" | tr -d '\n')" == "Line 0024 of the book." ]
      check "$name: every cell of row 23 is underlined" [ "$(grep -vc 'u$' <<<"$cells")" == 0 ]
    fi
  fi
  pane_keys q
  pane_wait_exit 10
}

tmux_start 80 25
mark_case "the mark in colour" "" "L 7 4 u"
mark_case "the mark with NO_COLOR" "NO_COLOR=1" "L 7 0 u"

finish
