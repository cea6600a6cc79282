#!/usr/bin/env bash
# A long text's first screen comes before its table is counted whole, in a
# real terminal under tmux. The text: 200,000 lines, then a hole of zero
# bytes up to 1 GiB (a sparse file, which takes no room on the disk; read
# for the first time, its zero pages take the count seconds), then its last
# line. The status line marks the count while it goes on (in column 72, and
# "page 1 of N+" past column 80); End, and a page number past what is
# counted, wait for the whole table and show the last line on the page
# concord lists it on.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

awk 'BEGIN { for (n = 1; n <= 200000; n++) printf "Line %06d of the long text.\r\n", n }' \
  >"$work/long.txt"
truncate -s 1G "$work/long.txt"
printf '\r\nThe very LASTLINE of the text.\r\n' >>"$work/long.txt"

# The page concord lists the last line on, by the table of one whole pass.
printf 'LASTLINE\r\nEND\r\n' >"$work/words.in"
(cd "$work" && timeout 120 "$CONCORD_BIN" --plain --words words.in long.txt >words.out 2>words.err)
lastPage=$(sed -n 's/^LASTLINE: //p' "$work/words.out")
if ! [[ $lastPage =~ ^[0-9]+$ ]]; then
  fail "concord lists no page of the last line: '$(cat "$work/words.out")'"
  finish
fi
grouped=$(sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$lastPage")
# The zero pages out of the page cache again, so that folio's count of
# them takes its seconds.
dd if="$work/long.txt" iflag=nocache count=0 status=none

# opened NAME: folio long.txt is up; its status line is kept in $status.
opened() {
  pane_run_keep ./folio long.txt
  if ! wait_for_row 1 '^Line 000001 of the long text\.$' 30; then
    fail "$1: no first page"
    pane_screen | sed 's/^/  | /'
    return 1
  fi
  status=$(pane_row 25)
}

# ---- 120 x 40, the first open: the mark, and past column 80 the pages
# so far and the count; once it is whole, the total and the share.
tmux_start 120 40
opened "first screen"
status=$(pane_row 40)
check "first screen: the status line as always: '$status'" matches "$status" \
  '^↑ ↓ ← → PgUp, PgDn, Home, End, Pg #'
check "first screen: the count's mark in column 72: '$status'" matches "${status:71:1}" '^[-\\|/]$'
check "first screen: the pages so far and the count: '$status'" matches "$status" \
  '   page 1 of [0-9,]+\+   counting$'
# The zero bytes make one line longer than a row, told once the count is
# whole, and the mark goes.
expect_row_like "count whole: the long line told" 40 '^1 line is longer than 128 characters' 60
status=$(pane_row 40)
check "count whole: no mark: '$status'" [ "${status:71:1}" == ' ' ]
check "count whole: the whole total: '$status'" matches "$status" "   page 1 of $grouped   0%\$"
pane_keys End
expect_row_like "wide: End, the whole total" 40 "   page $grouped of $grouped   100%\$" 60
pane_keys Escape
pane_wait_exit

# ---- 80 x 25: End and a page number while the count goes on.
tmux_start 80 25
# End at once, while the count goes on: it waits for the whole table.
opened "End at once"
pane_keys End
check "End at once: the last line" wait_for_line 'The very LASTLINE of the text.' 60
check "End at once: page $lastPage" [ "$(pane_page)" == "$lastPage" ]
pane_keys Escape
pane_wait_exit

# The last page's number typed at once, past what is counted.
opened "page typed at once"
pane_keys $(sed 's/./& /g' <<<"$lastPage") Enter
check "page typed at once: the last line" wait_for_line 'The very LASTLINE of the text.' 60
check "page typed at once: page $lastPage" [ "$(pane_page)" == "$lastPage" ]
pane_keys Escape
pane_wait_exit
check "no index file" [ ! -e "$work/long.NDX" ]

rm -f "$work/long.txt"
finish
