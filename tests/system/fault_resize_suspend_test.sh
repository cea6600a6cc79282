#!/usr/bin/env bash
# folio itself resized and suspended under tmux while it shows a page or a
# prompt: too small a window shows the one-line notice, and back at 80 x 25
# the screen is exactly what it was; Ctrl+Z gives the terminal back to the
# shell in its own modes, and fg brings the same screen back, also when the
# window was resized meanwhile, and also in the middle of the page index
# pass. The keys work as before afterwards.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 1,700 lines; line 777 (page 33) holds the treasure.
for ((n = 1; n <= 1700; n++)); do
  if ((n == 777)); then
    printf 'Line 0777 hides the treasure.\r\n'
  else
    printf 'Line %04d of the book, and some more words to the right.\r\n' "$n"
  fi
done >"$work/book.txt"
notice="Please make the window at least 80 x 24."

# wait_for_screen TEXT [SECONDS]: true once the whole screen is the text.
wait_for_screen() {
  local text=$1 seconds=${2:-5} waited=0
  until [[ $(pane_screen) == "$text" ]]; do
    if ((waited >= seconds * 20)); then return 1; fi
    sleep 0.05
    waited=$((waited + 1))
  done
}
# same_screen NAME TEXT CURSOR: the screen comes back to the text, with
# the cursor where it was ("row,column" from 0, as tmux gives it).
same_screen() {
  if ! wait_for_screen "$2"; then
    fail "$1: the screen differs from before"
    diff <(echo "$2") <(pane_screen) | sed 's/^/  | /'
  fi
  check "$1: the cursor where it was" [ "$(pane_cursor)" == "$3" ]
}
pane_cursor() { tmx display -p -t test '#{cursor_y},#{cursor_x}'; }
# only_notice NAME: the window shows the notice and nothing else.
only_notice() {
  expect_text "$1" "$notice" || return
  check "$1: the notice is all there is" [ "$(pane_screen | grep -c .)" == 1 ]
}
# to_page_3: two PgDn, five columns to the right and one line down: a
# position that a redraw from the start would not give.
to_page_3() {
  pane_keys PageDown
  expect_row_like "$1: PgDn" 1 '^Line 0025 '
  pane_keys PageDown
  expect_row_like "$1: PgDn" 1 '^Line 0049 '
  pane_keys Right
  expect_row_like "$1: Right" 1 '^0049 of the book'
  pane_keys Down
  expect_row_like "$1: Down" 1 '^0050 of the book'
  check "$1: page 3" [ "$(pane_page)" == 3 ]
  check "$1: the cursor on the page number" [ "$(pane_cursor)" == "24,74" ]
}

# type_scan SHOWN MORE: types the letters of MORE into the scan prompt
# that shows SHOWN, each once the one before is shown, so that a failure
# names the letter that did not arrive.
type_scan() {
  local text=$1$2 i
  for ((i = ${#1}; i < ${#text}; i++)); do
    pane_keys -l "${text:i:1}"
    wait_for_row 25 "^Scan For : ${text:0:i+1} *\$" 5 || fail "typing $text: row 25 is '$(pane_row 25)'"
  done
}

tmux_start 80 25

# --- Resized while a page is shown, and while the scan prompt is open.
pane_run_keep ./folio book.txt
expect_text "resize: the save offer" "Save Index to disk"
pane_keys n
expect_row_like "resize: the first page" 1 '^Line 0001 '
to_page_3 "resize"
page=$(pane_screen)
cursor=$(pane_cursor)
tmux_resize 60 20
only_notice "60 x 20 on page 3"
tmux_resize 80 25
same_screen "back to 80 x 25 on page 3" "$page" "$cursor"
tmux_resize 100 40
check "100 x 40: the same page at the top left" wait_for_line "$(sed -n 1p <<<"$page")" 5
check "100 x 40: rows 1-25 as before" [ "$(pane_screen | sed -n 1,25p)" == "$page" ]
check "100 x 40: nothing below row 25" [ -z "$(pane_screen | sed -n '26,$p' | tr -d ' \n')" ]
tmux_resize 80 25
same_screen "80 x 25 again" "$page" "$cursor"
pane_keys PageDown
expect_row_like "resize: PgDn afterwards" 1 '^0074 of the book'
check "resize: page 4" [ "$(pane_page)" == 4 ]

pane_keys S
expect_row_like "prompt" 25 '^Scan For : *$'
type_scan "" tre
prompt=$(pane_screen)
cursor=$(pane_cursor)
tmux_resize 60 20
only_notice "60 x 20 in the prompt"
tmux_resize 80 25
same_screen "back to 80 x 25 in the prompt" "$prompt" "$cursor"
type_scan tre asure
pane_keys Enter
expect_row_like "prompt: the scan after the resize" 9 '^Line 0777 hides the treasure\.'
check "prompt: the find on page 33" [ "$(pane_page)" == 33 ]
pane_keys Escape
pane_wait_exit
check "resize: Esc ends with exit code 0" [ "${exit_code:-}" == 0 ]
modes_unchanged "resize"

# --- Ctrl+Z and fg. folio runs as the shell's own job, so that the shell
# reports the stop when folio has stopped, and takes the terminal modes
# around it itself.
pane_clear
pane_type "stty -g >modes.before"
pane_type "./folio book.txt"
expect_text "suspend: the save offer" "Save Index to disk"
pane_keys n
expect_row_like "suspend: the first page" 1 '^Line 0001 '
to_page_3 "suspend"
page=$(pane_screen)
cursor=$(pane_cursor)
pane_keys C-z
expect_text "Ctrl+Z" "Stopped"
check "Ctrl+Z: folio's screen is gone" wait_for_gone "0050 of the book" 2
# While folio is stopped the shell has the terminal in its own modes.
rm -f "$work/modes.stopped"
pane_type "stty -g >modes.stopped"
for ((i = 0; i < 100; i++)); do
  [[ -s $work/modes.stopped ]] && break
  sleep 0.05
done
check "Ctrl+Z: the shell's modes while stopped" cmp -s "$work/modes.before" "$work/modes.stopped"
pane_type "fg"
same_screen "fg" "$page" "$cursor"
pane_keys PageDown
expect_row_like "fg: PgDn afterwards" 1 '^0074 of the book'

# Stopped, the window made too small and then large again: fg shows the
# notice, and the page once the window is large enough.
page=$(pane_screen)
cursor=$(pane_cursor)
pane_keys C-z
expect_text "Ctrl+Z again" "Stopped"
tmux_resize 60 20
pane_type "fg"
only_notice "fg into 60 x 20"
tmux_resize 80 25
same_screen "fg, then 80 x 25" "$page" "$cursor"
pane_keys PageUp
expect_row_like "fg: PgUp afterwards" 1 '^0050 of the book'

pane_keys Escape
check "suspend: the prompt after Esc" wait_for_line '$' 5

# --- Stopped and resized while it works, not while it waits for a key:
# the page index of a text of 1.9 GiB, a sparse file whose hole takes
# seconds to read. Under 2 GiB and of two blocks, an index file could hold
# its table, so start-up counts it whole before the first page. The pass
# goes on after fg and shows its progress in a window of the right size.
for ((n = 1; n <= 300; n++)); do printf 'Line %04d before the gap.\r\n' "$n"; done >"$work/gap.txt"
if ! truncate -s 1900M "$work/gap.txt" 2>/dev/null; then
  echo "SKIP (stopped while it works): the file system does not take a file of 1.9 GiB"
elif (($(stat -c %b "$work/gap.txt") * 512 > 64 * 1024 * 1024)); then
  echo "SKIP (stopped while it works): the file system does not keep sparse files, and 1.9 GiB are not written for this"
else
  printf '\r\nThe end after the gap.\r\n' >>"$work/gap.txt"
  pane_clear
  pane_type "./folio gap.txt"
  expect_text "stopped in the pass" "Building Page Index, Please wait ..."
  pane_keys C-z
  expect_text "stopped in the pass: Ctrl+Z" "Stopped"
  check "stopped in the pass: the message is gone" wait_for_gone "Building Page Index" 2
  pane_type "fg"
  expect_text "stopped in the pass: fg" "Building Page Index, Please wait ..."
  tmux_resize 60 20
  only_notice "stopped in the pass: 60 x 20"
  tmux_resize 80 25
  expect_row_like "stopped in the pass: the first page" 1 '^Line 0001 before the gap\.' 30
  check "stopped in the pass: page 1" [ "$(pane_page)" == 1 ]
  pane_keys Escape
  check "stopped in the pass: the prompt after Esc" wait_for_line '$' 5
fi
rm -f "$work/gap.txt"

# The shell's modes after all the stops are those it had before them.
pane_type "stty -g >modes.after; echo done"
check "suspend: the modes recorded" wait_for_line "done" 5
modes_unchanged "suspend"

finish
