#!/usr/bin/env bash
# What folio lights and where it opens, in a real terminal under tmux at
# 80 x 24, 80 x 25 and 120 x 40, read back with the attributes of every
# cell: after a scan every occurrence of its text in the window is lit in
# reverse and the found one more strongly (black on yellow; bold reverse
# with NO_COLOR), also after the view moves, until Alt+U turns it off; a
# find at column 100 is brought into view in steps of 5 columns; +N and
# --page=N open at a page (the last for an N past it), +/TEXT at the first
# line holding TEXT, lit, from a file and from standard input (also one
# that never ends), and Enter alone goes back to page 1 from there as
# after a jump.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# 300 lines, 13 pages: line 100 (page 5, row 4) holds treasure twice, line
# 110 (row 14 of that page) once; line 200 holds farword at column 100.
for ((n = 1; n <= 300; n++)); do
  case $n in
    100) echo "Line 0100 hides the treasure, treasure twice." ;;
    110) echo "Line 0110 more treasure." ;;
    200) printf '%-99s%s\n' "Line 0200" "farword here" ;;
    *) printf 'Line %04d of the book.\n' "$n" ;;
  esac
done >"$work/book.txt"

# cell ROW COLUMN: the cell as pane_cells gives it.
cell() { pane_cells "$1" | sed -n "$2p"; }

# expect_cells NAME ROW FIRST LAST WANT: every cell of the columns FIRST
# to LAST of row ROW is WANT, apart from its character ("7 4 r").
expect_cells() {
  local name=$1 row=$2 first=$3 last=$4 want=$5 got
  got=$(pane_cells "$row" | sed -n "${first},${last}p" | cut -c3- | sort -u)
  check "$name: row $row, columns $first-$last are '$(echo $got)', expected '$want'" \
    [ "$got" == "$want" ]
}

# quit: ends folio, so that the next case starts on a shell.
quit() {
  pane_keys q
  pane_wait_exit 10 && check "$1: exit code 0" [ "$exit_code" == 0 ]
}

# Lit, matched and plain cells, with colours and with NO_COLOR: the found
# line is bright white on blue (bold where the terminal has 8 colours),
# the text light grey on blue.
found_strong="0 3 b" found_line="7 4 b" match_found_line="7 4 br" match="7 4 r" plain="7 4 "
plain_found_strong="7 0 br" plain_found_line="7 0 br" plain_match="7 0 r" plain_text="7 0 "

for size in 80x24 80x25 120x40; do
  columns=${size%x*} rows=${size#*x}
  status_row=$((rows == 24 ? 24 : rows))
  tmux_start "$columns" "$rows"

  # --- s: every occurrence lit, the found one stronger; it stays lit
  # after a move, and Alt+U turns it off and on.
  name="$size, s treasure"
  pane_run ./folio book.txt
  expect_text "$name: the first page" "Line 0001 of the book."
  pane_keys s
  pane_keys -l treasure
  pane_keys Enter
  if wait_for_line "Line 0100 hides the treasure, treasure twice." 5; then
    check "$name: the found line on row 4" [ "$(pane_row 4)" == "Line 0100 hides the treasure, treasure twice." ]
    expect_cells "$name: the found one" 4 21 28 "$found_strong"
    expect_cells "$name: the line around it" 4 1 20 "$found_line"
    expect_cells "$name: the second on the found line" 4 31 38 "$match_found_line"
    expect_cells "$name: another line's" 14 16 23 "$match"
    expect_cells "$name: the rest of that line" 14 1 15 "$plain"
    pane_keys Down
    wait_for_line "Line 0098 of the book." 5 && wait_for_gone "Line 0097 of the book." 5
    expect_cells "$name: after Down, the found line" 3 21 28 "$match"
    expect_cells "$name: after Down, the other line" 13 16 23 "$match"
    pane_keys M-u
    sleep 0.3
    expect_cells "$name: after Alt+U, off" 13 16 23 "$plain"
    pane_keys M-u
    sleep 0.3
    expect_cells "$name: after Alt+U again, on" 13 16 23 "$match"
  else
    fail "$name: the find is not shown"
    pane_screen | sed 's/^/  | /'
  fi
  quit "$name"

  # --- NO_COLOR: reverse for the occurrences, bold reverse for the found
  # one.
  name="$size, NO_COLOR"
  pane_run sh -c "NO_COLOR=1 ./folio +/treasure book.txt"
  if wait_for_line "Line 0100 hides the treasure, treasure twice." 5; then
    expect_cells "$name: the found one" 4 21 28 "$plain_found_strong"
    expect_cells "$name: the found line" 4 1 20 "$plain_found_line"
    expect_cells "$name: another line's" 14 16 23 "$plain_match"
    expect_cells "$name: the rest of that line" 14 1 15 "$plain_text"
  else
    fail "$name: +/treasure does not open at the find"
  fi
  quit "$name"

  # --- A find at column 100: past the right edge of an 80-column window
  # the view moves right by 5 columns at a time until the whole of it
  # shows (from column 31, which shows text column 100 at screen column
  # 70, and its end, column 106, at 76);
  # a window of 120 columns shows it where it stands. Down keeps the
  # column.
  name="$size, a find at column 100"
  pane_run ./folio book.txt
  expect_text "$name: the first page" "Line 0001 of the book."
  pane_keys s
  pane_keys -l farword
  pane_keys Enter
  if ((columns == 80)); then want_column=70; else want_column=100; fi
  if wait_for_text "farword" 5; then
    found_row=$(pane_screen | grep -n 'farword' | cut -d: -f1)
    row_text=$(pane_row "$found_row")
    check "$name: farword at column $want_column ('$row_text')" \
      [ "${row_text:want_column-1:7}" == farword ]
    expect_cells "$name: lit" "$found_row" "$want_column" "$((want_column + 6))" "$found_strong"
    pane_keys Down
    sleep 0.3
    row_text=$(pane_row "$((found_row - 1))")
    check "$name: Down keeps the column" [ "${row_text:want_column-1:7}" == farword ]
  else
    fail "$name: the find is not brought into view"
    pane_screen | sed 's/^/  | /'
  fi
  quit "$name"

  # --- +N, --page=N, past the end, through a pipe; Enter alone goes back
  # to where folio opened.
  for opening in "./folio +5 book.txt:0097:5" "./folio --page=7 book.txt:0145:7" \
    "./folio +99999999999 book.txt:0289:13" "./folio +5 <book.txt:0097:5" \
    "cat book.txt | ./folio +6:0121:6" "cat book.txt | ./folio +/twice:0097:5"; do
    command=${opening%%:*} rest=${opening#*:}
    top=${rest%%:*} page=${rest#*:}
    name="$size, $command"
    pane_run sh -c "$command"
    if wait_for_line "Line $top of the book." 5 || wait_for_text "Line 0100 hides" 0; then
      check "$name: line $top on row 1 ('$(pane_row 1)')" matches "$(pane_row 1)" "^Line $top "
      status=$(pane_row "$status_row")
      check "$name: page $page ('${status:74:6}')" matches "${status:74:6}" "^$page *\$"
      pane_keys Enter
      if wait_for_line "Line 0001 of the book." 5; then
        check "$name: Enter goes back to page 1" [ "$(pane_row 1)" == "Line 0001 of the book." ]
      else
        fail "$name: Enter alone did not go back to page 1"
      fi
    else
      fail "$name: does not open at line $top"
      pane_screen | sed 's/^/  | /'
    fi
    quit "$name"
  done
done

# An input that never ends: +/TEXT scans what came within the wait and
# says it is not there; +N opens at the page once it has come.
tmux_start 80 25
pane_run sh -c "yes | ./folio +/zzz"
expect_text "yes, +/zzz: not found" "Not found: zzz" 10
quit "yes, +/zzz"
pane_run sh -c "yes | ./folio +7000"
if wait_for_text "(standard input)" 10; then
  status=$(pane_row 25)
  check "yes, +7000: page 7000 ('${status:74:6}')" matches "${status:74:6}" '^7000 *$'
fi
quit "yes, +7000"

# The options' faults end folio with a message and exit status 2.
for bad in "+0" "+x" "--page=" "+/"; do
  pane_run ./folio "$bad" book.txt
  pane_wait_exit 10 && check "folio $bad: exit code 2" [ "$exit_code" == 2 ]
done

finish
