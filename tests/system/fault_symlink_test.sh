#!/usr/bin/env bash
# The index file's name is a symbolic link: to a file of other data, to the
# text itself, to a name where nothing is. Saving the index replaces the
# link by a file of its own; the file the link named is unchanged, and
# nothing is made where a dangling link pointed. A link or another file
# put at the name while folio runs gets no bookmark: only the index file
# that folio wrote does.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 1,700 lines, 8 blocks: the save offer names 46 bytes.
for ((n = 1; n <= 1700; n++)); do printf 'Line %04d of the book.\r\n' "$n"; done >"$work/book.txt"
cp "$work/book.txt" "$work/book.orig"
offer="Save Index to disk for faster future loading (Y/N - only 46 bytes) ?"
printf 'Data of another program, not an index file.\r\n' >"$work/other.dat"
cp "$work/other.dat" "$work/other.orig"

# save_over_link NAME: folio offers the save, is told yes, shows the book
# and ends on Esc; book.NDX is then a file of 46 bytes, no link.
save_over_link() {
  local name=$1
  pane_run_keep ./folio book.txt
  expect_text "$name: the save offer" "$offer" || return
  pane_keys y
  expect_row_like "$name: the first page" 1 '^Line 0001 of the book\.' || return
  pane_keys Escape
  pane_wait_exit || return
  check "$name: exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "$name"
  check "$name: the link is replaced" [ ! -L "$work/book.NDX" ]
  check "$name: by the index file" [ "$(stat -c %s "$work/book.NDX")" == 46 ]
}

tmux_start 80 25

# --- A link to a file of other data: it is read, found invalid, and
# replaced; the data stays.
ln -s other.dat "$work/book.NDX"
save_over_link "link to other data"
check "link to other data: the data is unchanged" cmp -s "$work/other.orig" "$work/other.dat"
# The next start reads the new file: no pass, no offer.
pane_run_keep ./folio book.txt
expect_row_like "the saved index is read" 1 '^Line 0001 of the book\.'
check "the saved index is read: no offer" [ "$(pane_screen | grep -c 'Save Index')" == 0 ]
pane_keys Escape
pane_wait_exit
check "the saved index is read: exit code 0" [ "${exit_code:-}" == 0 ]

# --- A link to the text itself: a save through it would destroy the book.
rm "$work/book.NDX"
ln -s book.txt "$work/book.NDX"
save_over_link "link to the text"
check "link to the text: the text is unchanged" cmp -s "$work/book.orig" "$work/book.txt"

# --- A dangling link: the index is absent, and the save makes nothing
# where the link pointed.
rm "$work/book.NDX"
ln -s elsewhere.NDX "$work/book.NDX"
save_over_link "dangling link"
check "dangling link: nothing where it pointed" [ ! -e "$work/elsewhere.NDX" ]

# --- Put at the name after the save, before the bookmark command: a link
# to other data, a link to the index file itself moved away, another file
# renamed over it. The bookmark (block 1, page 1, line 0 after PgDn) goes
# to bytes 4 to 9 of the file in use only, wherever it went (it is written
# through the handle held since the save); whatever else stands at the
# name keeps its bytes.
rm -f "$work/book.NDX"
bookmark_bytes=$(printf '\x01\x00\x01\x00\x00\x00' | od -An -tx1)
puts=(none link_to_data link_to_moved_index other_file_renamed_over)
for put in "${puts[@]}"; do
  name="bookmark, $put"
  rm -f "$work/book.NDX" "$work/moved.NDX" "$work/other.NDX"
  cp "$work/other.orig" "$work/other.dat"
  pane_run_keep ./folio book.txt
  expect_text "$name: the save offer" "$offer" || continue
  pane_keys y
  expect_row_like "$name: the first page" 1 '^Line 0001 of the book\.' || continue
  cp "$work/book.NDX" "$work/saved.NDX"
  case $put in
    link_to_data) rm "$work/book.NDX" && ln -s other.dat "$work/book.NDX" && kept=other.dat ;;
    link_to_moved_index) mv "$work/book.NDX" "$work/moved.NDX" && ln -s moved.NDX "$work/book.NDX" && kept= ;;
    other_file_renamed_over) cp "$work/saved.NDX" "$work/other.NDX" && mv "$work/other.NDX" "$work/book.NDX" && kept=book.NDX ;;
    none) kept= ;;
  esac
  [[ -n $kept ]] && cp "$work/$kept" "$work/kept.before"
  pane_keys PageDown
  expect_row_like "$name: PgDn" 1 '^Line 0025 of the book\.' || continue
  pane_keys M
  # The page number blinks twice once the bookmark is set, for 16 ticks
  # (0.9 s); keys typed meanwhile would be thrown away.
  sleep 1.5
  pane_keys Escape
  pane_wait_exit || continue
  check "$name: exit code 0" [ "$exit_code" == 0 ]
  if [[ -z $kept ]]; then
    check "$name: the bookmark is in bytes 4 to 9" \
      [ "$(tail -c +5 "$work/book.NDX" | head -c 6 | od -An -tx1)" == "$bookmark_bytes" ]
    check "$name: the rest of the file is as saved" \
      cmp -s <(head -c 4 "$work/book.NDX"; tail -c +11 "$work/book.NDX") \
      <(head -c 4 "$work/saved.NDX"; tail -c +11 "$work/saved.NDX")
  else
    check "$name: $kept keeps its bytes" cmp -s "$work/kept.before" "$work/$kept"
    check "$name: the data is unchanged" cmp -s "$work/other.orig" "$work/other.dat"
  fi
  rm -f "$work/kept.before" "$work/saved.NDX"
done

check "no temporary file is left" [ -z "$(cd "$work" && find . -maxdepth 1 -name '.ndx-*')" ]
finish
