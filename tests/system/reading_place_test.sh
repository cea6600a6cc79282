#!/usr/bin/env bash
# Where index files live and where the reader left each text, in a real
# terminal under tmux. With --index=cache (or FOLIO_INDEX=cache): nothing
# beside the text, no question, the second open reads the table from the
# cache, book.txt and book.md keep bookmarks of their own, the folder is
# 0700 and its files 0600, and a link planted at an entry's name is not
# followed. Beside the text: quit at page 40, open again, ' goes to page
# 40 and --resume opens there; after a line is added at the top of the
# text the bookmark points at the same line. With never: nothing written.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
cd "$work" || exit 1

# 1,700 lines: 71 pages; line n is "Line n of the book."
for ((n = 1; n <= 1700; n++)); do printf 'Line %04d of the book.\r\n' "$n"; done >book.txt
cp book.txt book.md
page_number() { pane_row 25 | grep -o '[0-9]*$'; }
# open ARGS...: runs folio in the pane and waits for its first page.
open_book() {
  pane_run env "$@"
  wait_for_text "Line" 10 || fail "$*: no page shown"
  sleep 0.2
}
quit_book() {
  pane_keys Escape
  pane_wait_exit 10
}
go_page() {
  pane_keys -l "$1"
  pane_keys Enter
  wait_for_text "Line $(printf '%04d' $((($1 - 1) * 24 + 1)))" 5 || fail "page $1 not shown"
}

tmux_start 80 25
cache=$work/.cache/folio
state=$work/.local/state/folio

# ---- The cache ----
open_book FOLIO_INDEX=cache ./folio book.txt
pane_screen | grep -q "Save Index" && fail "cache: a question was asked"
go_page 40
quit_book
[[ -e book.NDX ]] && fail "cache: an index file was written beside the text"
entries=("$cache"/*)
[[ ${#entries[@]} == 1 && -f ${entries[0]} ]] || fail "cache: not one entry: ${entries[*]}"
[[ $(stat -c %a "$cache") == 700 ]] || fail "cache folder mode $(stat -c %a "$cache")"
[[ $(stat -c %a "${entries[0]}") == 600 ]] || fail "cache entry mode $(stat -c %a "${entries[0]}")"
entry=${entries[0]}

# The second open: the places come back from the entry (that its table is
# taken too is checked in tests/store/reading_place_test.cpp).
open_book FOLIO_INDEX=cache ./folio --resume book.txt
[[ $(page_number) == 40 ]] || fail "cache: --resume opened at page $(page_number), not 40"
pane_keys Home
wait_for_text "Line 0001" 5
pane_keys "'"
wait_for_text "Line 0937" 5 || fail "cache: ' did not go to page 40"
pane_keys -l 12
pane_keys Enter
wait_for_text "Line 0265" 5
pane_keys M
sleep 0.5
quit_book

# book.md: its own entry and its own bookmark.
open_book ./folio --index=cache book.md
pane_keys -l 3
pane_keys Enter
wait_for_text "Line 0049" 5
pane_keys M
sleep 0.5
quit_book
entries=("$cache"/*)
[[ ${#entries[@]} == 2 ]] || fail "book.md did not get an entry of its own"
open_book FOLIO_INDEX=cache ./folio book.txt
pane_keys K
wait_for_text "Line 0265" 5 || fail "book.txt lost its bookmark of page 12"
quit_book
open_book FOLIO_INDEX=cache ./folio book.md
pane_keys K
wait_for_text "Line 0049" 5 || fail "book.md lost its bookmark of page 3"
quit_book

# A link planted at the entry's name: never read, never written through.
printf 'precious\n' >victim
rm "$entry"
ln -s "$work/victim" "$entry"
open_book FOLIO_INDEX=cache ./folio book.txt
quit_book
[[ $(cat victim) == precious ]] || fail "the link at the entry was written through"
[[ -f $entry && ! -L $entry ]] || fail "the link at the entry was not replaced by an entry"
[[ -e book.NDX ]] && fail "cache: an index file was written beside the text"

# ---- Never ----
rm -rf "$cache" "$state"
open_book FOLIO_INDEX=never ./folio book.txt
pane_screen | grep -q "Save Index" && fail "never: a question was asked"
go_page 40
quit_book
[[ -e book.NDX || -e $cache || -e $state ]] && fail "never: something was written"

# ---- Beside: the last place in the state folder ----
pane_run ./folio book.txt
wait_for_text "Save Index" 10 || fail "beside: the save question was not asked"
pane_keys y
wait_for_text "Line" 10
sleep 0.5
go_page 40
quit_book
[[ -f book.NDX ]] || fail "beside: no index file"
[[ $(stat -c %a "$state") == 700 ]] || fail "state folder mode $(stat -c %a "$state")"
open_book ./folio book.txt
[[ $(page_number) == 1 ]] || fail "beside: opened at page $(page_number) without --resume"
pane_keys "'"
wait_for_text "Line 0937" 5 || fail "beside: ' did not go to page 40"
go_page 12
pane_keys M
sleep 0.5
quit_book
open_book ./folio --resume book.txt
[[ $(page_number) == 12 ]] || fail "beside: --resume opened at page $(page_number), not 12"
quit_book

# A line added at the top: the index file no longer fits and is rebuilt,
# and the bookmark still points at line 265, now the top of the view
# one row down.
{ printf 'A new first line.\r\n'; cat book.txt; } >book.new && mv book.new book.txt
pane_run ./folio book.txt
wait_for_text "Save Index" 10 || fail "beside: the edited text's save was not offered"
pane_keys n
wait_for_text "Line" 10
pane_keys K
wait_for_line "Line 0265 of the book." 5 || fail "beside: the bookmark lost its line"
[[ $(pane_row 1) == "Line 0265 of the book."* ]] || fail "beside: the bookmark's line is not on top: $(pane_row 1)"
quit_book

# The same in the cache: a line added at the top keeps the bookmark there.
open_book FOLIO_INDEX=cache ./folio book.md
go_page 3
pane_keys M
sleep 0.5
quit_book
{ printf 'Another first line.\r\n'; cat book.md; } >book.new && mv book.new book.md
open_book FOLIO_INDEX=cache ./folio book.md
pane_keys K
wait_for_line "Line 0049 of the book." 5 || fail "cache: the bookmark lost its line"
[[ $(pane_row 1) == "Line 0049 of the book."* ]] || fail "cache: the bookmark's line is not on top: $(pane_row 1)"
quit_book
finish
