#!/usr/bin/env bash
# Texts past 735 blocks (176,400 lines), in a real terminal under tmux: a
# file of 300,000 lines and a pipe of 700,000. End reaches the last line
# and its page, the help counts every line, the scan finds a word on line
# 299,999 and concord lists it on its page, word by word and in one pass;
# no index file is offered or written for a table its layout cannot hold.
# An index file of 735 full blocks, as a program that pages no further
# writes it, is not taken for the whole table: the table is built again
# without a message, the file is left as it was, and its bookmark holds.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
tmux_start 80 25

# Lines of 30 bytes: "Line NNNNNN of the big book." and CR LF; line
# 299,999 holds sapphires. Dated in the past, so that an index file
# written now is newer.
awk 'BEGIN { for (n = 1; n <= 300000; n++)
               if (n == 299999) printf "Line %06d holds sapphires.\r\n", n
               else printf "Line %06d of the big book.\r\n", n }' >"$work/long.txt"
touch -d '-10 minutes' "$work/long.txt"

# opened NAME: folio long.txt is up, with no save offer.
opened() {
  pane_run_keep ./folio long.txt
  if ! wait_for_row 25 '^(↑ ↓|Save Index|Invalid)' 20; then
    fail "$1: no first page"
    return 1
  fi
  check "$1: no save offer, no message: '$(pane_row 25)'" matches "$(pane_row 25)" '^↑ ↓ ← → '
  check "$1: row 1" [ "$(pane_row 1)" == "Line 000001 of the big book." ]
}

# ---- The file: End, the help, the scan.
opened "300,000 lines"
pane_keys End
expect_row_like "300,000 lines: End shows page 12501" 25 ' 12501 *$'
pane_keys PageUp
expect_row_like "300,000 lines: PgUp from End shows the last line" 24 '^Line 300000 of the big book\.$'
check "300,000 lines: page 12500" [ "$(pane_page)" == 12500 ]
pane_keys h
expect_row_like "300,000 lines: the help counts every line" 21 '^ Lines +300,000$'
pane_keys x
pane_keys g
expect_row_like "300,000 lines: back to page 1" 25 ' 1 *$'
pane_keys s
pane_type sapphires
expect_row_like "300,000 lines: the scan shows page 12500" 25 ' 12500 *$' 20
check "300,000 lines: the scan shows line 299,999" grep -q '^Line 299999 holds sapphires\.$' \
  <<<"$(pane_screen)"
pane_keys 1 2 5 0 1 Enter
expect_row_like "300,000 lines: the page typed, 12501" 25 ' 12501 *$'
pane_keys Escape
pane_wait_exit
check "300,000 lines: no index file" [ ! -e "$work/long.NDX" ]

# concord, word by word (words on standard input) and in one pass (a word
# list file), with no terminal.
printf 'sapphires\r\nbook\r\nEND\r\n' >"$work/words.in"
(cd "$work" && timeout 60 setsid -w "$CONCORD_BIN" long.txt <words.in >words.out 2>words.err)
check "300,000 lines: concord word by word" grep -q $'^sapphires, 12500\r$' "$work/words.out"
check "300,000 lines: the last page of BOOK" grep -q $', 12500\r$' "$work/words.out"
(cd "$work" && timeout 60 "$CONCORD_BIN" --plain --words words.in long.txt >batch.out 2>batch.err)
check "300,000 lines: concord in one pass" grep -qx 'sapphires: 12500' "$work/batch.out"
check "300,000 lines: no index file from concord" [ ! -e "$work/long.NDX" ]

# ---- An index file of 735 full blocks for this text, as a program that
# pages no further writes it: blocks 2 to 735 where they begin, the end
# of the 4,096-byte chunk of line 176,400's end behind them, lastPage 10,
# and a bookmark on page 2994 (block 300, page group 3).
le() { # le VALUE BYTES: VALUE little-endian in BYTES bytes
  local v=$1 n=$2 out=''
  for ((i = 0; i < n; i++)); do
    printf -v out '%s\\x%02x' "$out" $((v & 255))
    v=$((v >> 8))
  done
  printf '%s' "$out"
}
{
  bytes="$(le $(((1 << 32) - 9000000)) 4)$(le 300 2)$(le 3 2)$(le 0 2)$(le 735 2)$(le 10 2)"
  for ((k = 2; k <= 735; k++)); do bytes+=$(le $(((k - 1) * 240 * 30)) 4); done
  bytes+=$(le $(((176400 * 30 - 1) / 4096 * 4096 + 4096)) 4)
  printf "$bytes"
} >"$work/long.NDX"
cp "$work/long.NDX" "$work/capped.NDX"
check "the capped index file has 2954 bytes" [ "$(stat -c %s "$work/long.NDX")" == 2954 ]
opened "capped index"
pane_keys K
expect_row_like "capped index: K goes to the file's bookmark" 25 ' 2994 *$'
check "capped index: its first line" [ "$(pane_row 1)" == "Line 071833 of the big book." ]
pane_keys End
expect_row_like "capped index: End is the whole text's" 25 ' 12501 *$'
pane_keys M
sleep 1
pane_keys Escape
pane_wait_exit
check "capped index: the file is left as it was" cmp -s "$work/long.NDX" "$work/capped.NDX"
(cd "$work" && timeout 60 "$CONCORD_BIN" --plain --words words.in long.txt >batch.out 2>batch.err)
check "capped index: concord lists the word past it" grep -qx 'sapphires: 12500' "$work/batch.out"
check "capped index: concord says nothing of it" [ ! -s "$work/batch.err" ]
rm -f "$work/long.txt" "$work/long.NDX" "$work/capped.NDX"

# ---- A pipe of 700,000 lines: read to its end.
pane_run_keep sh -c "awk 'BEGIN { for (n = 1; n <= 700000; n++) printf \"line %d\\n\", n }' | ./folio"
expect_row_like "pipe: the first page" 1 '^line 1$' 10
# The pipe is read about 100 pages past the page shown: G goes to the
# last page so far, and again G until the end has come.
for ((presses = 0; presses < 600; presses++)); do
  [[ $(pane_row 16) == 'line 700000' ]] && break
  pane_keys G
  sleep 0.05
done
expect_row_like "pipe: G shows the last line" 16 '^line 700000$' 30
check "pipe: on page 29167" [ "$(pane_page)" == 29167 ]
pane_keys h
expect_row_like "pipe: the help counts every line" 21 '^ Lines +700,000$'
pane_keys x
pane_keys Escape
pane_wait_exit
check "pipe: no index file" [ -z "$(find "$work" -name '*.NDX')" ]

finish
