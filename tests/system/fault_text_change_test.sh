#!/usr/bin/env bash
# The text changes under the programs while they run: shortened, replaced
# by another file at its name, written over in place, deleted. The text
# stays open from start-up on, so a text that another file replaces under
# its name (as an editor saves through a rename) or that is deleted is
# still shown as it was when the program started. A text changed in place
# shows its new bytes. A load that needs what a shortened text has lost
# shows what is left (blank rows after it) and says on the status line
# that the text has changed; a load that needs only what is left is simply
# shown. Concord, whose page lists must never be silently short, ends with
# "Unexpected File Read Error" and exit code 1.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 1,700 lines of 24 bytes each (22 characters and CR LF): 7 full
# blocks of 5,760 bytes and 20 lines of block 8, 71 pages. Line 1500
# (page 63) holds the only treasure.
line_bytes=24
block_bytes=$((240 * line_bytes))
make_book() {
  local word=${1:-Line}
  awk -v word="$word" 'BEGIN {
    for (n = 1; n <= 1700; n++) {
      if (n == 1500) printf "Treasure at line 1500.\r\n"
      else printf "%s %04d of the book.\r\n", word, n
    }
  }'
}
make_book >"$work/book.orig"
if [[ $(stat -c %s "$work/book.orig") != $((1700 * line_bytes)) ]]; then
  echo "FAIL: the book is not 1,700 lines of $line_bytes bytes"
  exit 1
fi
message="Unexpected File Read Error"
changed="The text has changed: it is shorter than when it was opened"

# start_folio NAME: a fresh copy of the book in folio, the save offer
# declined, the first page shown.
start_folio() {
  cp "$work/book.orig" "$work/book.txt"
  pane_run_pid ./folio book.txt
  pane_pid || return 1
  expect_text "$1: the save offer" "Save Index to disk" || return 1
  pane_keys n
  expect_row_like "$1: the first page" 1 '^Line 0001 of the book\.'
}

# cut_shown NAME FIRST: folio shows what is left of the text, row 1 like
# FIRST, says on the status line that the text has changed, and ends with
# Esc as always.
cut_shown() {
  local name=$1 first=$2
  expect_row_like "$name: the status line says so" 25 "^$changed" || return
  check "$name: row 1" matches "$(pane_row 1)" "$first"
  pane_keys Escape
  pane_wait_exit || return
  check "$name: Esc ends with exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "$name"
}

tmux_start 80 25

# --- Replaced under its name, or deleted: every load still reads the text
# that folio started with. A rename over the name, a removal and a new file
# made at the name, the text moved away and another put in its place, and
# the text deleted and nothing put there.
replacements=(rename remove_and_write move_away delete)
for replacement in "${replacements[@]}"; do
  name="replaced ($replacement)"
  start_folio "$name" || continue
  make_book LINE >"$work/book.new"
  case $replacement in
    rename) mv "$work/book.new" "$work/book.txt" ;;
    remove_and_write) rm "$work/book.txt" && cp "$work/book.new" "$work/book.txt" ;;
    move_away) mv "$work/book.txt" "$work/book.old" && mv "$work/book.new" "$work/book.txt" ;;
    delete) rm "$work/book.txt" ;;
  esac
  rm -f "$work/book.new"
  pane_keys End
  expect_row_like "$name: End shows the text folio started with" 1 '^Line 1681 of the book\.'
  check "$name: page 71" [ "$(pane_page)" == 71 ]
  pane_keys Home
  expect_row_like "$name: Home" 1 '^Line 0001 of the book\.'
  # The scan's file pass reads the text folio started with as well.
  pane_keys S
  expect_row_like "$name: the scan prompt" 25 '^Scan For : *$' || continue
  # One key at a time, as a user types, each once the one before shows.
  word=Treasure
  for ((i = 0; i < ${#word}; i++)); do
    pane_keys -l "${word:i:1}"
    wait_for_row 25 "^Scan For : ${word:0:i+1} *\$" || fail "$name: typing, row 25 is '$(pane_row 25)'"
  done
  pane_keys Enter
  expect_row_like "$name: the scan finds line 1500" 25 ' 63 *$'
  pane_keys Escape
  pane_wait_exit || continue
  check "$name: Esc ends with exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "$name"
  rm -f "$work/book.old"
done

# --- Shortened to 2.5 blocks: block 2 and the first page of block 3 are
# still there, so Ctrl+PgDn shows them; End needs block 8.
start_folio "shortened"
truncate -s $((5 * block_bytes / 2)) "$work/book.txt"
pane_keys C-PageDown
expect_row_like "shortened: Ctrl+PgDn to block 2" 1 '^Line 0241 of the book\.'
check "shortened: page 11" [ "$(pane_page)" == 11 ]
pane_keys End
cut_shown "shortened, End" '^ *$'

# --- Shortened, then a page jump into the block that was cut in half.
start_folio "page jump"
truncate -s $((5 * block_bytes / 2)) "$work/book.txt"
pane_keys 2
wait_for_row 25 ' 2 *$' || fail "page jump: row 25 is '$(pane_row 25)'"
pane_keys 1
wait_for_row 25 ' 21 *$' || fail "page jump: row 25 is '$(pane_row 25)'"
pane_keys Enter
cut_shown "shortened, page 21" '^Line 0481 of the book\.'

# --- Shortened to nothing: Home (block 1 again) shows blank rows.
start_folio "emptied"
: >"$work/book.txt"
pane_keys Home
cut_shown "emptied, Home" '^ *$'

# --- Written over in place by another text of the same length: the file
# folio holds open is that file, and each load shows its new bytes.
start_folio "written in place"
make_book LINE | dd of="$work/book.txt" conv=notrunc status=none
pane_keys End
expect_row_like "written in place: End" 1 '^LINE 1681 of the book\.'
check "written in place: page 71" [ "$(pane_page)" == 71 ]
make_book line | dd of="$work/book.txt" conv=notrunc status=none
pane_keys Home
expect_row_like "written in place: Home" 1 '^line 0001 of the book\.'
check "written in place: page 1" [ "$(pane_page)" == 1 ]
check "written in place: row 24" matches "$(pane_row 24)" '^line 0024 of the book\.'
pane_keys Escape
pane_wait_exit
check "written in place: Esc ends with exit code 0" [ "${exit_code:-}" == 0 ]
modes_unchanged "written in place"

# --- Concord, shortened between two words: the first word's list is whole;
# the second one's scan reaches the lost part: exit code 1, and the message
# that names the text and the cause on standard error, none of it in the
# redirected output. The words come through a pipe, one at a time.
cp "$work/book.orig" "$work/book.txt"
mkfifo "$work/words"
(cd "$work" && exec timeout 60 setsid -w "$CONCORD_BIN" book.txt <words >concord.out 2>concord.err) &
concord=$!
exec 3>"$work/words"
printf 'TREASURE\r\n' >&3
waited=0
until grep -q 'TREASURE, 63' "$work/concord.out" 2>/dev/null || ((waited >= 200)); do
  sleep 0.05
  waited=$((waited + 1))
done
check "concord: the list of the first word" grep -q 'TREASURE, 63' "$work/concord.out"
truncate -s $((5 * block_bytes / 2)) "$work/book.txt"
printf 'BOOK\r\n' >&3
wait "$concord"
code=$?
exec 3>&-
check "concord: exit code 1" [ "$code" == 1 ]
# The list stops where the loader failed, and the run says so.
check "concord: pages 1 to 20 of the second word" \
  grep -qF "BOOK$(seq -s '' -f ', %g' 1 20)" "$work/concord.out"
check "concord: no page after 20" [ "$(grep -c 'BOOK.*, 21' "$work/concord.out")" == 0 ]
check "concord: the output holds no message" [ "$(grep -c "$message" "$work/concord.out")" == 0 ]
check "concord: the message on standard error" \
  [ "$(cat "$work/concord.err")" == "concord: book.txt: Read error: Unexpected end of file" ]

# --- Concord, the text replaced by a rename between two words: the second
# word's list is still that of the text it started with.
cp "$work/book.orig" "$work/book.txt"
rm -f "$work/words" "$work/concord.out" "$work/concord.err"
mkfifo "$work/words"
(cd "$work" && exec timeout 60 setsid -w "$CONCORD_BIN" book.txt <words >concord.out 2>concord.err) &
concord=$!
exec 3>"$work/words"
printf 'TREASURE\r\n' >&3
waited=0
until grep -q 'TREASURE, 63' "$work/concord.out" 2>/dev/null || ((waited >= 200)); do
  sleep 0.05
  waited=$((waited + 1))
done
check "concord, renamed over: the list of the first word" grep -q 'TREASURE, 63' "$work/concord.out"
make_book Other >"$work/book.new"
mv "$work/book.new" "$work/book.txt"
printf 'TREASURE\r\nOTHER\r\nEND\r\n' >&3
exec 3>&-
wait "$concord"
code=$?
check "concord, renamed over: exit code 0" [ "$code" == 0 ]
check "concord, renamed over: the text it started with" \
  [ "$(tr -d '\r' <"$work/concord.out" | grep -c '^TREASURE, 63$')" == 2 ]
check "concord, renamed over: nothing of the new text" grep -qx $'OTHER\r' "$work/concord.out"
check "concord, renamed over: nothing on standard error" [ ! -s "$work/concord.err" ]

finish
