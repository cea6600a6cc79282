#!/usr/bin/env bash
# Concord in a terminal of 80 x 24 under tmux: the prompt stays on the top
# row and every page list shows; once the output has come down to the last
# row of the screen, the oldest line under the prompt is the one left out.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
source "$SOURCE_DIR/tests/system/tmux_lib.sh"
tmux_setup
cp "$SOURCE_DIR/tests/system/fixtures/concord/text.txt" "$work/text.txt"
readonly prompt="Enter word to index, type END to Quit ?"

tmux_start 80 24
pane_run "$CONCORD_BIN" text.txt
expect_row_like "80 x 24: the prompt" 1 "^${prompt//\?/\\?}" 10
pane_type apple
expect_row_like "80 x 24: the first page list" 2 '^apple, 2, 15$'
# Twenty-six more words, found nowhere: the lines come down to the last
# row and the screen scrolls; the newest list is always on the screen.
for n in $(seq -w 1 26); do
  pane_type "x$n"
  expect_row_like "80 x 24: word x$n" 1 "^${prompt//\?/\\?}" || break
done
expect_row_like "80 x 24: the newest list" 24 '^x26$'
expect_row_like "80 x 24: the one before it" 23 '^x25$'
pane_keys -l qu
expect_row_like "80 x 24: a word typed on the last row" 24 '^qu$'
expect_row_like "80 x 24: the lists above it" 23 '^x26$'
check "80 x 24: no request for a larger window" [ -z "$(pane_screen | grep -F 'Please make')" ]
pane_keys -l ince
pane_keys Enter
expect_row_like "80 x 24: its list" 24 '^quince, 10, 11$'
pane_type end
pane_wait_exit 20
check "80 x 24: exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "80 x 24"

finish
