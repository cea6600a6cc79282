#!/usr/bin/env bash
# What folio lays out for the PC's screen of 80 x 25 (the offer to save the
# index file, the help screen, the question before a binary file) stands
# in the middle of a larger window under tmux, every other cell blank; the
# view then takes the whole window again. At 80 x 25 they stand where they
# always stood.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# 1,700 lines: 8 blocks, enough for the save to be offered.
for ((n = 1; n <= 1700; n++)); do printf 'Line %04d of the book.\n' "$n"; done >"$work/book.txt"
printf 'abc\0def\n' >"$work/binary.txt"

# expect_block NAME ROWS TOP LEFT ROW TEXT: the screen's row TOP + ROW is
# LEFT blanks and then TEXT, and no row outside the block's 25, nor any
# column right of its 80, holds anything.
expect_block() {
  local name=$1 rows=$2 top=$3 left=$4 row=$5 text=$6 screen r line head
  screen=$(pane_screen)
  line=$(sed -n "$((top + row))p" <<<"$screen")
  check "$name: row $((top + row)) is '$line', expected $left blanks and '$text'" \
    matches "$line" "^ {$left}${text}"
  for ((r = 1; r <= rows; r++)); do
    line=$(sed -n "${r}p" <<<"$screen")
    if ((r <= top || r > top + 25)); then
      [[ -z ${line// /} ]] || fail "$name: row $r outside the block shows '$line'"
    else
      head=${line:0:left}
      [[ -z ${head// /} ]] || fail "$name: row $r left of the block shows '$line'"
      [[ -z ${line:left+80} ]] || fail "$name: row $r right of the block shows '$line'"
    fi
  done
}

for size in "120 40" "101 30" "80 25"; do
  read -r columns rows <<<"$size"
  top=$(((rows - 25) / 2)) left=$(((columns - 80) / 2))
  tmux_start "$columns" "$rows"
  name="$columns x $rows, the save offer"
  pane_run ./folio book.txt
  if expect_text "$name" "Save Index to disk"; then
    expect_block "$name" "$rows" "$top" "$left" 25 'Save Index to disk for faster future loading'
  fi
  pane_keys n
  name="$columns x $rows, the view"
  expect_text "$name" "Line 0001 of the book."
  check "$name: the text from row 1" [ "$(pane_row 1)" == "Line 0001 of the book." ]
  check "$name: the status line on the last row" matches "$(pane_row "$rows")" 'PgUp, PgDn'
  name="$columns x $rows, the help"
  pane_keys h
  if expect_text "$name" "Folio: the keys"; then
    expect_block "$name" "$rows" "$top" "$left" 1 ' Folio: the keys'
    expect_block "$name" "$rows" "$top" "$left" 25 ' Press any key to return to the text.'
  fi
  pane_keys x
  name="$columns x $rows, back from the help"
  if wait_for_gone "Folio: the keys" 5; then
    check "$name: the text from row 1" [ "$(pane_row 1)" == "Line 0001 of the book." ]
    check "$name: the window's last text row" \
      [ "$(pane_row $((rows - 1)))" == "$(printf 'Line %04d of the book.' $((rows - 1)))" ]
  else
    fail "$name: the help stays"
  fi
  pane_keys q
  pane_wait_exit 10
  name="$columns x $rows, the binary question"
  pane_run ./folio binary.txt
  if expect_text "$name" "may be a binary file"; then
    expect_block "$name" "$rows" "$top" "$left" 25 'binary\.txt may be a binary file\. See it anyway\? \(Y/N\)'
  fi
  pane_keys n
  pane_wait_exit 10 && check "$name: N ends folio with 0" [ "$exit_code" == 0 ]
done

finish
