#!/usr/bin/env bash
# Unicode texts in a real terminal under tmux: the UTF-8 sample book's
# first page in a UTF-8 locale (no byte-order mark shown, accents, wide
# characters and emoji in place), sideways scrolling through a line of wide
# characters, a scan for a non-ASCII word without regard to case with its
# line highlighted, the same book in the C locale with ASCII stand-ins, and
# concord with words typed in UTF-8: echoed as characters, and refused with
# the bell where a CP437 text has no such character.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
ln -s "$CONCORD_BIN" "$work/concord"
cp "$SOURCE_DIR/samples/notebook.txt" "$SOURCE_DIR/samples/guide.txt" "$work/"

# type_slowly TEXT [BEFORE]: types the characters one at a time, each once
# the one before has reached the screen, so that a failure names the
# character that did not arrive. What was typed so far shows at the end of a
# row, after BEFORE (the prompt, where there is one on that row): a first
# letter alone stands elsewhere on most screens.
type_slowly() {
  local text=$1 before=${2:-} shown="" i waited
  for ((i = 0; i < ${#text}; i++)); do
    shown+=${text:i:1}
    tmx send-keys -t test -l "${text:i:1}"
    waited=0
    until row_ends_with "$before$shown"; do
      if ((waited >= 100)); then
        fail "typing: \"$shown\" did not show"
        pane_screen | sed 's/^/  | /'
        return 1
      fi
      sleep 0.05
      waited=$((waited + 1))
    done
  done
}

# row_ends_with TEXT: a row of the screen ends with the text.
row_ends_with() {
  local row
  while IFS= read -r row; do
    [[ $row == *"$1" ]] && return 0
  done < <(pane_screen)
  return 1
}

# The page (from 1) of the first line of the file that holds the text.
page_of() {
  local line
  line=$(grep -n -m1 -F -- "$1" "$work/notebook.txt" | cut -d: -f1)
  echo $(((line - 1) / 24 + 1))
}

# go_to_page N: types the page number and Enter.
go_to_page() {
  type_slowly "$1"
  pane_keys Enter
  wait_for_text "  $1" 5
}

# --- The first page, in a UTF-8 locale.
tmux_start 80 25
pane_run ./folio notebook.txt
expect_text "offer" "Save Index to disk" && pane_keys n
expect_text "first page" "TRAVELLER’S NOTEBOOK"
check "no byte-order mark on row 1" [ -z "$(pane_row 1 | tr -d ' ')" ]
check "the accents, letters and emoji" \
  matches "$(pane_screen)" 'letter as the character it is: é, ß, Ω, Ж, 漢, and even 🙂\.'
check "page 1" matches "$(pane_row 25)" ' 1$'

# --- Sideways through the line of forty wide characters.
wide=$(page_of "漢漢漢")
go_to_page "$wide"
expect_text "the wide line" "漢漢漢漢" || true
wide_row() { pane_screen | grep -F "漢漢漢" | head -1; }
count_han() { grep -o "漢" <<<"$1" | wc -l; }
# Two blanks, then 39 whole characters: the fortieth would need columns 81
# and 82.
row=$(wide_row)
check "39 wide characters at column 3" [ "$(count_han "$row")" == 39 ]
check "the row starts with two blanks" matches "$row" '^  漢'
pane_keys Right
wait_for_text " (forty" 5 || true
row=$(wide_row)
# From text column 6: the character in columns 5 and 6 is cut, a blank.
check "after Right: a blank for the cut character" matches "$row" '^ 漢'
check "after Right: 38 wide characters" [ "$(count_han "$row")" == 38 ]
check "after Right: the text after them" matches "$row" '漢 \(f$'
pane_keys Left
wait_for_gone " (forty" 5 || true
check "after Left: as before" [ "$(count_han "$(wide_row)")" == 39 ]

# --- A scan without regard to case for a word with an umlaut; the found
# line is highlighted (bright white on blue: bold where tmux has 8 colours).
pane_keys Home
wait_for_text "TRAVELLER’S NOTEBOOK" 5
pane_keys s
expect_text "scan prompt" "scan for :"
type_slowly "DÜRRENMATT" "scan for : "
pane_keys Enter
expect_text "the find" "Dürrenmatt"
found=$(pane_screen | grep -n "Dürrenmatt" | head -1 | cut -d: -f1)
cells=$(pane_cells "$found" | head -3)
check "the found line is highlighted" matches "$cells" $'7 4 b'
check "the page of the find" matches "$(pane_row 25)" " $(page_of "Dürrenmatt")\$"
pane_keys Escape
pane_wait_exit 10
check "folio ended with 0" [ "${exit_code:-}" == 0 ]

# --- The same book in the C locale: ASCII stand-ins, the columns kept; a
# character that the PC's code page has stands in as its glyph does (ß as
# B, Ω as O).
tmux_start 80 25
pane_run env LC_ALL=C LANG=C ./folio notebook.txt
expect_text "C locale: offer" "Save Index to disk" && pane_keys n
expect_text "C locale: first page" "A TRAVELLER'S NOTEBOOK"
check "C locale: box drawing as its PC stand-in" matches "$(pane_screen)" '  ----------------'
check "C locale: stand-ins for accents and wide characters" \
  matches "$(pane_screen)" 'letter as the character it is: e, B, O, \?, \?\?, and even \?\?\.'
check "C locale: nothing but ASCII on the screen" [ -z "$(pane_screen | LC_ALL=C tr -d '\000-\177')" ]
pane_keys Escape
pane_wait_exit 10

# --- concord with words typed in a UTF-8 locale.
tmux_start 80 25
pane_run ./concord notebook.txt
expect_text "concord prompt" "Enter word to index"
type_slowly "ärger"
pane_keys Enter
expect_text "the page list" "ärger, 1, 2, 3"
type_slowly "END"
pane_keys Enter
pane_wait_exit 10
check "concord ended with 0" [ "${exit_code:-}" == 0 ]

# A CP437 text: é has a PC byte and is entered, 漢 has none and rings the
# bell.
tmux_start 80 25
pane_run ./concord guide.txt
expect_text "concord on a CP437 text" "Enter word to index"
rm -f "$work/bell"
type_slowly "café"
tmx send-keys -t test -l "漢"
for ((i = 0; i < 40; i++)); do
  [[ -e $work/bell ]] && break
  sleep 0.05
done
check "a character without a PC byte rings the bell" [ -e "$work/bell" ]
pane_keys Enter
expect_text "the word as typed" "café"
check "only the PC byte was taken" [ "$(pane_screen | grep -c "漢")" == 0 ]
type_slowly "END"
pane_keys Enter
pane_wait_exit 10

finish
