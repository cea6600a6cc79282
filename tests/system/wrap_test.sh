#!/usr/bin/env bash
# Long lines, as a user meets them: the notice of folio (status line and
# help screen) and of concord (standard error, standard output as before);
# --wrap, under which a word at character 1,500 of a line is found by
# folio's scan and listed by concord on the same page, and a word that the
# width would split starts the next row whole; w in folio, which keeps the
# text at the top of the window in view and marks the status line; a
# wrapped layout offers no index file; and a bad width is a usage error.
# The pages are checked against rows broken here, by awk, independently of
# the programs.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# 1,300 lines. Line 110 is a paragraph of words with needleword at
# character 1,500; line 200 puts boundaryword across column 80; line 900
# is 130 characters long.
words() { # N: words of 4 to 9 letters, blank-separated, at least N characters
  local out='' i=0
  while ((${#out} < $1)); do
    out+="$(printf 'w%0*d' $((3 + i % 6)) "$i") "
    i=$((i + 1))
  done
  printf '%s' "${out:0:$1}"
}
{
  for ((n = 1; n <= 1300; n++)); do
    case $n in
      110) printf '%s needleword %s\n' "$(words 1488)" "$(words 300)" ;;
      200) printf '%s boundaryword and more\n' "$(words 74)" ;;
      900) printf 'x%.0s' {1..130}; printf '\n' ;;
      *) printf 'Line %04d of the book.\n' "$n" ;;
    esac
  done
} >"$work/book.txt"
check "the fixture: needleword at character 1,500" \
  [ "$(sed -n 110p "$work/book.txt" | awk '{ print index($0, "needleword") }')" == 1490 ]

# The page of the first row holding WORD when every line is broken into
# rows of WIDTH characters at the last blank that fits.
page_of() {
  awk -v width="$1" -v word="$2" '
    {
      line = $0
      do {
        if (length(line) <= width) { row = line; line = "" }
        else {
          cut = 0
          for (i = width + 1; i > 1; i--) if (substr(line, i, 1) == " ") { cut = i; break }
          if (cut == 0) cut = width
          row = substr(line, 1, cut); line = substr(line, cut + 1)
          if (cut == width + 1) row = substr(row, 1, width)
        }
        rows++
        if (!found && index(row, word) > 0) { found = 1; print int((rows - 1) / 24) + 1 }
      } while (line != "")
    }' "$work/book.txt"
}
needle_page=$(page_of 80 needleword)
check "the fixture: needleword lies past page 5" [ "${needle_page:-0}" -gt 5 ]

# ---- concord ----

printf 'NEEDLEWORD\nBOUNDARYWORD\n' >"$work/words"
(cd "$work" && "$CONCORD_BIN" --plain --words words book.txt >plain.out 2>plain.err)
check "concord: exit code 0" [ $? == 0 ]
check "concord without --wrap: the lists as before" \
  [ "$(cat "$work/plain.out")" == $'NEEDLEWORD:\nBOUNDARYWORD: 9' ]
check "concord without --wrap: the notice, once" [ "$(cat "$work/plain.err")" == \
  "concord: book.txt: 2 lines are longer than 128 characters; what lies past the 128th is not indexed (--wrap indexes it)" ]
(cd "$work" && "$CONCORD_BIN" --plain --wrap --words words book.txt >wrap.out 2>wrap.err)
check "concord --wrap: the word past character 128 is listed on its page" \
  [ "$(head -1 "$work/wrap.out")" == "NEEDLEWORD: $needle_page" ]
check "concord --wrap: the pages of the rows" \
  [ "$(sed -n 2p "$work/wrap.out")" == "BOUNDARYWORD: $(page_of 80 boundaryword)" ]
check "concord --wrap: no notice" [ ! -s "$work/wrap.err" ]
# Word by word, through a pipe, the same pages.
(cd "$work" && cat words | "$CONCORD_BIN" --plain --wrap=80 book.txt >piped.out 2>/dev/null)
check "concord --wrap=80, words through a pipe: the same lists" cmp -s "$work/wrap.out" "$work/piped.out"
for bad in 19 129 abc ''; do
  "$CONCORD_BIN" --wrap="$bad" "$work/book.txt" </dev/null >/dev/null 2>"$work/bad.err"
  code=$?
  if [[ -z $bad ]]; then
    check "concord --wrap= takes the default" [ "$code" == 0 ]
  else
    check "concord --wrap=$bad: exit code 2" [ "$code" == 2 ]
    check "concord --wrap=$bad: the message" grep -qF "invalid wrap width '$bad'" "$work/bad.err"
  fi
done
"$FOLIO_BIN" --wrap=200 "$work/book.txt" </dev/null >/dev/null 2>"$work/bad.err"
check "folio --wrap=200: exit code 2" [ $? == 2 ]

# ---- folio ----

tmux_start 80 25
pane_run ./folio book.txt
expect_text "folio: the save offered first" "Save Index"
pane_keys n
expect_text "folio: the notice at start-up" "2 lines are longer than 128 characters: w wraps them"
pane_keys Down
check "folio: the notice goes with the next key" wait_for_gone "w wraps them"
pane_keys h
expect_text "folio: the help tells the long lines" "1,300 (2 are longer than 128 characters)"
pane_keys q
wait_for_gone "Folio: the keys"
pane_keys s
pane_keys -l needleword
pane_keys Enter
expect_text "folio without --wrap: past character 128 nothing is found" "Not found"
# To line 110, at the top of the window: page 5, 13 rows down.
pane_keys -l 5
pane_keys Enter Down Down Down Down Down Down Down Down Down Down Down Down Down
expect_row_like "folio: line 110 on top" 1 '^w000 w0001 w00002'
pane_keys w
expect_row_like "w: the wrapped status line is marked" 25 'ESC=End W +[0-9]+ *$'
expect_row_like "w: the text at the top stays in view" 1 '^w000 w0001 w00002'
check "w: rows of at most 80 characters, cut at a blank" \
  matches "$(pane_row 2)" '^w[0-9]+ .* w[0-9]+ *$'
pane_keys s
pane_keys -l needleword
pane_keys Enter
expect_text "w: the scan finds the word at character 1,500" "needleword"
check "w: on the page concord lists" [ "$(pane_page)" == "$needle_page" ]
check "w: the find's page starts inside line 110" matches "$(pane_row 1)" '^w[0-9]+ w[0-9]+'
pane_keys w
expect_row_like "w again: the mark goes" 25 'ESC=End +[0-9]+ *$'
expect_row_like "w again: the line that holds that row on top" 1 '^w000 w0001 w00002'
pane_keys -l 5
pane_keys Enter
pane_keys w
expect_row_like "w on the first row of a page: its line stays on top" 1 '^Line 0097 of'
pane_keys q
pane_wait_exit && check "folio: exit code 0" [ "$exit_code" == 0 ]

# With an index file the long lines are counted after the first screen,
# and told as well.
pane_run ./folio book.txt
expect_text "folio: the save offered again" "Save Index"
pane_keys y
expect_text "folio: after the save, the notice" "2 lines are longer than 128 characters: w wraps them"
pane_keys q
pane_wait_exit
check "folio: the index file written" [ -s "$work/book.NDX" ]
pane_run ./folio book.txt
expect_text "folio with the index file: the notice" "2 lines are longer than 128 characters: w wraps them"
pane_keys q
pane_wait_exit
rm -f "$work/book.NDX"

pane_run ./folio --wrap book.txt
expect_row_like "folio --wrap: marked from the start" 25 'ESC=End W +1 *$'
check "folio --wrap: no index file offered" wait_for_gone "Save Index" 1
check "folio --wrap: no notice" wait_for_gone "w wraps them" 1
pane_keys s
pane_keys -l boundaryword
pane_keys Enter
expect_text "folio --wrap: the split word found" "boundaryword and more"
check "folio --wrap: the split word starts its row whole" \
  bash -c "tmux -u -S '$tmux_socket' capture-pane -p -t test | grep -q '^boundaryword and more'"
check "folio --wrap: on concord's page" [ "$(pane_page)" == "$(page_of 80 boundaryword)" ]
pane_keys q
pane_wait_exit
check "folio --wrap: no index file written" [ ! -e "$work/book.NDX" ]

finish
