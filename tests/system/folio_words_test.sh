#!/usr/bin/env bash
# folio --words=FILE in a real terminal under tmux, read back with the
# attributes of every cell: the words of the list are lit where they stand
# as whole words only ("vim", not the "vim" of "vimrc"), in any case unless
# --match-case; n and N go to the next and previous page holding a word of
# the list, the status line past column 80 naming the word and its hit;
# i shows the list with each word's pages as concord writes them, and
# Enter goes to the chosen word's first page, after which n goes through
# that word's pages only.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# 200 lines, 9 pages: vim on lines 1 (page 1), 30 (page 2) and 100 (page 5), vimrc
# alone on line 2, emacs on lines 150 and 170 (pages 7 and 8).
for ((n = 1; n <= 200; n++)); do
  case $n in
    1) echo "Vim opens the book." ;;
    2) echo "Line 0002 names vimrc and xvim only." ;;
    30 | 100) printf 'Line %04d has vim here.\n' "$n" ;;
    150 | 170) printf 'Line %04d has emacs here.\n' "$n" ;;
    *) printf 'Line %04d of the book.\n' "$n" ;;
  esac
done >"$work/book.txt"
printf 'vim\nemacs\nEND\n' >"$work/words.txt"

cell_flags() { pane_cells "$1" | sed -n "$2,$3p" | cut -c3- | sort -u; }
expect_cells() {
  local name=$1 row=$2 first=$3 last=$4 want=$5 got
  got=$(cell_flags "$row" "$first" "$last")
  check "$name: row $row, columns $first-$last are '$(echo $got)', expected '$want'" \
    [ "$got" == "$want" ]
}
quit() {
  pane_keys q
  pane_wait_exit 10 && check "$1: exit code 0" [ "$exit_code" == 0 ]
}
# The page on the status line's first 80 columns.
shown_page() {
  local status
  status=$(pane_row 25)
  status=${status:0:80}
  status=${status%"${status##*[! ]}"}
  echo "${status##* }"
}

match="7 4 r" plain="7 4 "

# --- Whole words only, in any case; --match-case keeps the case.
tmux_start 80 25
name="lit words"
pane_run ./folio --words=words.txt book.txt
expect_text "$name: the first page" "Vim opens the book."
expect_cells "$name: Vim in another case" 1 1 3 "$match"
expect_cells "$name: the rest of the line" 1 4 19 "$plain"
expect_cells "$name: not vimrc" 2 1 36 "$plain"
quit "$name"
name="--match-case"
pane_run ./folio --match-case --words=words.txt book.txt
expect_text "$name: the first page" "Vim opens the book."
expect_cells "$name: not Vim" 1 1 19 "$plain"
quit "$name"

# --- n and N through the list's pages, told past column 80.
tmux_start 110 25
name="n and N"
pane_run ./folio --words=words.txt book.txt
expect_text "$name: the first page" "Vim opens the book."
want_pages=(2 5 7 8)
for ((k = 0; k < ${#want_pages[@]}; k++)); do
  pane_keys n
  sleep 0.3
  check "$name: n $((k + 1)) shows page ${want_pages[k]}, not $(shown_page)" \
    [ "$(shown_page)" == "${want_pages[k]}" ]
done
check "$name: the hit is told past column 80" matches "$(pane_row 25)" 'emacs: hit 5 of 5'
pane_keys n
sleep 0.3
check "$name: n past the last listed page stays" [ "$(shown_page)" == 8 ]
pane_keys N
sleep 0.3
check "$name: N goes back to page 7, not $(shown_page)" [ "$(shown_page)" == 7 ]
row=$(pane_screen | grep -n 'Line 0150 has emacs here.' | cut -d: -f1)
if [[ -n $row ]]; then
  expect_cells "$name: the word lit on the page reached" "$row" 15 19 "$match"
else
  fail "$name: line 150 is not on page 7"
fi

# --- i: the index as concord writes it, Enter to the word's page.
name="i"
plain_lists=$(cd "$work" && "$CONCORD_BIN" --plain --words=words.txt book.txt </dev/null)
pane_keys i
expect_text "$name: the index shows" "the word list"
for line in "vim: 1, 2, 5" "emacs: 7, 8"; do
  check "$name: '$line' is concord's too" matches "$plain_lists" "$line"
  check "$name: the index shows '$line'" matches "$(pane_screen)" "$line"
done
pane_keys Down Enter
sleep 0.3
check "$name: Enter lands on emacs' first page, not $(shown_page)" [ "$(shown_page)" == 7 ]
check "$name: the chosen word's hit" matches "$(pane_row 25)" 'emacs: hit 1 of 2'
pane_keys N
sleep 0.3
check "$name: N stays on the chosen word's first page" [ "$(shown_page)" == 7 ]
pane_keys i
expect_text "$name: the index again" "the word list"
pane_keys Escape
sleep 0.3
check "$name: Esc returns to the text" [ "$(shown_page)" == 7 ]
quit "$name"

# --- The list's rules are concord's: "\?" a "?" that stands for itself, a
# phrase lit on both sides of a line end, a UTF-8 list converted for a
# Latin-1 text, and a word the text's encoding cannot hold told on
# standard error once the terminal is given back.
{
  printf 'Why? Because the red\r\n'
  printf 'fox ran. Why not?\r\n'
  printf 'A red foxes den, why.\r\n'
} >"$work/rules.txt"
printf 'why\\?\r\nred fox\r\n' >"$work/rules-words.txt"
printf 'Un caf\xe9 noir.\n' >"$work/latin1.txt"
printf 'caf\xc3\xa9\n\xce\xa95\nEND\n' >"$work/utf8-words.txt"
printf '#!/bin/sh\nexec ./folio "$@" 2>err.txt\n' >"$work/folio-err"
chmod +x "$work/folio-err"
tmux_start 80 25
name="the list's rules"
pane_run ./folio --words=rules-words.txt rules.txt
expect_text "$name: the first page" "Why? Because the red"
expect_cells "$name: Why? with its question mark" 1 1 4 "$match"
expect_cells "$name: between" 1 5 17 "$plain"
expect_cells "$name: red before the line end" 1 18 20 "$match"
expect_cells "$name: fox after the line end" 2 1 3 "$match"
expect_cells "$name: not 'not?'" 2 4 17 "$plain"
expect_cells "$name: not red foxes, nor why without its ?" 3 1 21 "$plain"
quit "$name"
plain_lists=$(cd "$work" && "$CONCORD_BIN" --plain --words=rules-words.txt rules.txt </dev/null)
check "$name: concord lists the same words on page 1" \
  [ "$plain_lists" == $'why\\?: 1\nred fox: 1' ]
name="a UTF-8 list for Latin-1"
pane_run ./folio-err --encoding=latin1 --words=utf8-words.txt latin1.txt
expect_text "$name: the first page" "Un caf"
expect_cells "$name: caf\xe9 lit" 1 4 6 "$match"
expect_cells "$name: the rest" 1 8 14 "$plain"
quit "$name"
check "$name: the word Latin-1 lacks is told once" \
  [ "$(cat "$work/err.txt")" == "folio: utf8-words.txt: A word holds a character that the text's encoding (latin1) does not have; no page can hold it" ]

# --- A text of several blocks: the pages of n and of the index, found in
# one walk over the text, are concord's, for a word on page 10 of block 1
# and page 1 of block 2, a phrase across a block's end, and a word with
# "?" that a row's padding blanks match at a line's end.
for ((n = 1; n <= 1500; n++)); do
  case $n in
    235 | 250 | 1300) printf 'Line %04d has a cat.\n' "$n" ;;
    480) printf 'Line %04d has a red\n' "$n" ;;
    481) printf 'fox ran by.\n' ;;
    700) printf 'Line %04d has dogs in it.\n' "$n" ;;
    900) printf 'Line %04d has a dog\n' "$n" ;;
    *) printf 'Line %04d of the book.\n' "$n" ;;
  esac
done >"$work/blocks.txt"
printf 'cat\nred fox\ndog?\nEND\n' >"$work/blocks-words.txt"
name="several blocks"
plain_lists=$(cd "$work" && "$CONCORD_BIN" --plain --words=blocks-words.txt blocks.txt </dev/null)
check "$name: concord lists pages for every word" [ "$(grep -c ': [0-9]' <<<"$plain_lists")" == 3 ]
pane_run ./folio --index=never --words=blocks-words.txt blocks.txt
expect_text "$name: the first page" "Line 0001 of the book."
pane_keys i
expect_text "$name: the index shows" "the word list"
while IFS= read -r line; do
  # Taken as it is written: the "?" is no pattern.
  check "$name: the index shows concord's '$line'" grep -qF -- "$line" <<<"$(pane_screen)"
done <<<"$plain_lists"
pane_keys Escape
sleep 0.3
# n goes through every listed page, each once, in order.
want_pages=($(sed 's/^[^:]*://; s/,/ /g' <<<"$plain_lists" | tr ' ' '\n' | grep . | sort -nu))
for page in "${want_pages[@]}"; do
  pane_keys n
  sleep 0.3
  check "$name: n shows page $page, not $(shown_page)" [ "$(shown_page)" == "$page" ]
done
quit "$name"

# --- The hit past column 80 shows only while it is true: a move, a scan
# (which takes n back from the list) and Alt+U each take it away; n makes
# it again.
tmux_start 120 25
name="the hit on a wide status line"
pane_run ./folio --words=words.txt book.txt
expect_text "$name: the first page" "Vim opens the book."
hit_shown() { pane_row 25 | cut -c81- | grep -c 'hit '; }
for way in Down PageDown M-u scan; do
  pane_keys g
  sleep 0.3
  pane_keys n
  sleep 0.3
  check "$name: n tells its hit, before $way" matches "$(pane_row 25)" 'vim: hit 2 of 5'
  case $way in
    scan)
      pane_keys s
      pane_keys -l emacs
      pane_keys Enter
      ;;
    *) pane_keys "$way" ;;
  esac
  sleep 0.3
  check "$name: after $way no hit is told: '$(pane_row 25 | cut -c81-)'" [ "$(hit_shown)" == 0 ]
  [[ $way == M-u ]] && pane_keys M-u
done
quit "$name"

finish
