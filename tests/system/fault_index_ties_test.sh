#!/usr/bin/env bash
# What ties an index file to its text. Two texts whose names differ only
# after an earlier dot each keep an index file of their own; a text changed
# after its index was written, whatever its length, gets its table built
# again: "Invalid Page Index File ...", the pass and the save offer in
# folio, and the right pages in concord.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# Two books of 41,208 bytes each. The first has 1,717 lines of 24 bytes,
# 72 pages, with pearl on line 1500 (page 63); the second has 1,212 lines of
# 34 bytes, 51 pages, with pearl on line 1000 (page 42). None of the first
# one's blocks begins at a line start of the second, so the table of either
# is wrong for the other.
short_book() {
  for ((n = 1; n <= 1717; n++)); do
    if ((n == 1500)); then printf 'A pearl at line 01500.\r\n'; else printf 'Line %04d of the book.\r\n' "$n"; fi
  done
}
long_book() {
  for ((n = 1; n <= 1212; n++)); do
    if ((n == 1000)); then printf 'A pearl on line 1000 of the book\r\n'; else printf 'Line %04d of the generated book.\r\n' "$n"; fi
  done
}
short_book >"$work/short.orig"
long_book >"$work/long.orig"
for book in short long; do
  if [[ $(stat -c %s "$work/$book.orig") != 41208 ]]; then
    echo "FAIL: the $book book is not 41,208 bytes"
    exit 1
  fi
done
offer="Save Index to disk for faster future loading (Y/N - only"
invalid="Invalid Page Index File ..."

# start_folio NAME FILE: folio on FILE, up to its first page; sets how it
# started: "read" (the index file read), "offer" (a pass and the offer,
# answered y) or "invalid" (the index rejected, then the offer, answered y).
start_folio() {
  local name=$1 file=$2
  started=
  pane_run_keep ./folio "$file"
  if ! wait_for_row 25 '^(↑ ↓|Save Index)' 20; then
    fail "$name: neither the first page nor the save offer"
    pane_screen | sed 's/^/  | /'
    return 1
  fi
  if [[ $(pane_row 25) == Save* ]]; then
    started=offer
    pane_screen | grep -qF "$invalid" && started=invalid
    pane_keys y
  else
    started=read
  fi
  expect_row_like "$name: the first page" 25 '^↑ ↓' || return 1
}

# end_folio NAME: Esc ends folio with exit code 0.
end_folio() {
  pane_keys Escape
  pane_wait_exit || return
  check "$1: exit code 0" [ "$exit_code" == 0 ]
}

# pearl_page NAME FILE PAGE: concord lists PAGE for pearl in FILE.
pearl_page() {
  local name=$1 file=$2 page=$3 out
  printf 'pearl\r\nEND\r\n' >"$work/words.in"
  out=$(cd "$work" && timeout 60 setsid -w "$CONCORD_BIN" "$file" <words.in | tr -d '\r' | sed -n 2p)
  check "$name: concord lists page $page for pearl (got '$out')" [ "$out" == "pearl, $page" ]
}

tmux_start 80 25

# --- Names alike up to a later dot: the first text's index file is not
# the second's. Each text gets its own, and each is read at the next start.
pairs=(
  "notes.2024.txt notes.2025.txt"
  "a.b.c a.b.d"
  "v1.2/story.one.txt v1.2/story.two.txt"
)
indexes=(
  "notes.2024.NDX notes.2025.NDX"
  "a.b.NDX a.b.NDX"
  "v1.2/story.one.NDX v1.2/story.two.NDX"
)
for i in "${!pairs[@]}"; do
  read -r first second <<<"${pairs[i]}"
  read -r first_index second_index <<<"${indexes[i]}"
  name="names $first and $second"
  mkdir -p "$work/$(dirname "$first")"
  cp "$work/short.orig" "$work/$first"
  cp "$work/long.orig" "$work/$second"
  touch -d '1 hour ago' "$work/$first" "$work/$second"
  start_folio "$name, first" "$first" || continue
  check "$name: the first text is offered an index" [ "$started" == offer ]
  end_folio "$name, first"
  start_folio "$name, second" "$second" || continue
  if [[ $first_index == "$second_index" ]]; then
    # The same name before the last dot: the rule of DOS names, where
    # the index file is shared and told apart by what ties it to its text.
    check "$name: the second text rejects the first one's index ($started)" [ "$started" == invalid ]
  else
    check "$name: the second text is offered an index of its own ($started)" [ "$started" == offer ]
  fi
  pane_keys End
  expect_row_like "$name, second: End" 25 ' 51 *$'
  end_folio "$name, second"
  if [[ $first_index != "$second_index" ]]; then
    check "$name: two index files" test -f "$work/$first_index" -a -f "$work/$second_index"
    start_folio "$name, first again" "$first" || continue
    check "$name: the first text reads its index again ($started)" [ "$started" == read ]
    pane_keys End
    expect_row_like "$name, first again: End" 25 ' 72 *$'
    end_folio "$name, first again"
    pearl_page "$name, first" "$first" 63
  fi
  pearl_page "$name, second" "$second" 42
done

# --- A text changed after its index file was written. Each change keeps
# the length; the index file is then rejected as one of another length is.
# change_in_place: the bytes of the other book written over the text.
# typo: one character changed. same_instant: a change, then the text's time
# set to the index file's own. older_copy: the other book, dated before
# the index file, renamed over the text (only its blocks can tell).
changes=(typo change_in_place same_instant older_copy)
for change in "${changes[@]}"; do
  name="text changed: $change"
  rm -f "$work/book.txt" "$work/book.NDX"
  cp "$work/short.orig" "$work/book.txt"
  touch -d '1 hour ago' "$work/book.txt"
  start_folio "$name, before" book.txt || continue
  end_folio "$name, before"
  if [[ ! -s $work/book.NDX ]]; then
    fail "$name: no index file was saved"
    continue
  fi
  expected_page=63
  case $change in
    typo) printf 'l' | dd of="$work/book.txt" bs=1 seek=24 conv=notrunc status=none ;;
    change_in_place)
      dd if="$work/long.orig" of="$work/book.txt" conv=notrunc status=none
      expected_page=42
      ;;
    same_instant)
      dd if="$work/long.orig" of="$work/book.txt" conv=notrunc status=none
      touch -r "$work/book.NDX" "$work/book.txt"
      expected_page=42
      ;;
    older_copy)
      cp "$work/long.orig" "$work/book.new"
      touch -d '2 hours ago' "$work/book.new"
      mv "$work/book.new" "$work/book.txt"
      expected_page=42
      ;;
  esac
  pearl_page "$name, concord" book.txt "$expected_page"
  start_folio "$name, after" book.txt || continue
  check "$name: the index file is rejected ($started)" [ "$started" == invalid ]
  pane_keys End
  if ((expected_page == 63)); then
    expect_row_like "$name: End" 25 ' 72 *$'
  else
    expect_row_like "$name: End" 25 ' 51 *$'
  fi
  end_folio "$name, after"
  # The index file saved now is the text's: read at the next start.
  start_folio "$name, again" book.txt || continue
  check "$name: the new index file is read ($started)" [ "$started" == read ]
  end_folio "$name, again"
done

finish
