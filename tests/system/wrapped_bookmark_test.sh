#!/usr/bin/env bash
# A bookmark set among wrapped rows, with the index file beside the text,
# in a real terminal under tmux: it outlasts the session. The index file
# names the line that holds the row as its bookmark, which the plain
# layout goes to; w then goes back to the very row. A bookmark of the
# plain layout gives the file back its layout's bytes exactly.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
tmux_start 80 25

# 3,000 lines, each seventh one 300 characters and more of words; dated
# in the past, so that the index file written now is newer.
awk 'BEGIN { for (n = 1; n <= 3000; n++) {
               printf "Line %d", n
               if (n % 7 == 0) for (k = 1; k <= 50; k++) printf " w%d.%d", n, k
               printf "\r\n" } }' >"$work/wb.txt"
touch -d '-10 minutes' "$work/wb.txt"

pane_run_keep ./folio wb.txt
expect_row_like "first start: the save offer" 25 '^Save Index' 20
pane_keys y
expect_row_like "first start: the first page" 1 '^Line 1$'
cp "$work/wb.NDX" "$work/wb.orig"
pane_keys w
expect_row_like "w: the rows wrapped" 25 'W +1 *$'
pane_keys 5 Enter
expect_row_like "wrapped: page 5" 25 'W +5 *$'
# Down to a row inside a long line, which its line does not start.
for ((i = 0; i < 10; i++)); do
  [[ $(pane_row 1) == w* ]] && break
  pane_keys Down
  sleep 0.1
done
marked=$(pane_row 1)
check "wrapped: a row inside a line ('$marked')" matches "$marked" '^w'
page=$(pane_page)
pane_keys m
sleep 1
pane_keys Escape
pane_wait_exit

size=$(stat -c %s "$work/wb.orig")
check "the index file grew by the wrapped bookmark" [ "$(stat -c %s "$work/wb.NDX")" == $((size + 14)) ]
check "behind the table: the tag" [ "$(tail -c 14 "$work/wb.NDX" | head -c 8)" == FolioWrp ]
check "the table as it was" cmp -s <(tail -c +11 "$work/wb.orig") <(tail -c +11 "$work/wb.NDX" | head -c $((size - 10)))

# The plain layout goes to the line that holds the row.
pane_run_keep ./folio wb.txt
expect_row_like "second start: the first page" 1 '^Line 1$'
pane_keys k
wait_for_row 1 '^Line [0-9]+' || fail "K: row 1 is '$(pane_row 1)'"
line=$(pane_row 1 | awk '{ print $2 }')
holder=$(awk -v n="$line" 'NR == n' "$work/wb.txt" | tr -d '\r')
check "K: line $line holds the row marked ('$marked')" [ "${holder#*"${marked% }"}" != "$holder" ]
check "K: not the first page" [ "$(pane_page)" != 1 ]
# w keeps the text at the top in view, and K goes to the very row.
pane_keys w
expect_row_like "w again: wrapped" 25 'W +[0-9]+ *$'
pane_keys g k
expect_row_like "w, K: the row marked" 1 "^$(sed 's/[.[\*^$]/\\&/g' <<<"$marked")\$"
check "w, K: page $page" [ "$(pane_page)" == "$page" ]
# Back to the plain layout, a bookmark there: the file is the layout's.
pane_keys w g m
sleep 1
pane_keys Escape
pane_wait_exit
check "a plain bookmark: the file byte for byte as saved" cmp "$work/wb.orig" "$work/wb.NDX"
finish
