#!/usr/bin/env bash
# folio in a real terminal under tmux, as a user runs it: the first page
# and the status line, Esc with the closing notice left readable, windows
# larger (used whole, and followed as they change) and smaller than
# 80 x 25, the error exits, the question before a
# binary file, and no terminal at all. After every run the terminal must be
# in the modes it had before.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 60 lines with CR LF ends: two full pages and half a third.
for ((n = 1; n <= 60; n++)); do
  printf 'Line %02d of the terminal test book.\r\n' "$n"
done >"$work/book.txt"
: >"$work/empty.txt"

notice="Please make the window at least 80 x 24."
usage=(
  "Syntax  : Folio filename"
  ""
  "          filename  = ASCII file to read."
  "                      any number of lines."
  "                      128 char. per line max."
)

# The length of the longest row on the screen, in characters.
longest_row() {
  local line longest=0
  while IFS= read -r line; do
    ((${#line} > longest)) && longest=${#line}
  done < <(pane_screen)
  echo "$longest"
}

# The status line's page number stands at column 75 of the last row.
column_75() { local row; row=$(pane_row "${1:-25}"); echo "${row:74:1}"; }

# first_page NAME [ROWS]: on a window of ROWS rows (25 by default) the rows
# above the last hold lines 1 on, the last row the status line with its
# arrows and page 1, and the cursor waits there at column 75.
first_page() {
  local name=$1 rows=${2:-25} row lines=""
  expect_text "$name: the first page" "Line 24 of the terminal test book." || return
  for ((row = 1; row < rows; row++)); do
    [[ $(pane_row "$row") == "$(printf 'Line %02d of the terminal test book.' "$row")" ]] ||
      lines+=" $row"
  done
  check "$name: rows 1-$((rows - 1)) hold lines 1-$((rows - 1)) (wrong:$lines)" [ -z "$lines" ]
  check "$name: the status line starts with its arrows" matches "$(pane_row "$rows")" '^↑ ↓ ← → '
  check "$name: page 1 at column 75" [ "$(column_75 "$rows")" == 1 ]
  check "$name: cursor at row $rows, column 75" \
    [ "$(tmx display -p -t test '#{cursor_y},#{cursor_x}')" == "$((rows - 1)),74" ]
  # The text window is light grey on blue (attribute 23), the status line
  # bright white on black (15), bold where the terminal has 8 colours.
  check "$name: text window light grey on blue" [ "$(pane_cells 1 | head -1)" == "L 7 4 " ]
  check "$name: status line bright white" [ "$(pane_cells "$rows" | head -1)" == "↑ 7 0 b" ]
}

# closing_notice NAME: after Esc, the two notice lines stay on the normal
# screen below the command line: row 1 and row 12 at column 10, nothing
# between them, then the prompt.
closing_notice() {
  local name=$1 screen
  screen=$(after_command)
  check "$name: first notice line" matches "$(sed -n 1p <<<"$screen")" '^[^ ]'
  check "$name: nothing between the notice lines" [ -z "$(sed -n 2,11p <<<"$screen" | tr -d '\n')" ]
  check "$name: second notice line at column 10" matches "$(sed -n 12p <<<"$screen")" '^ {9}[^ ]'
  check "$name: then the prompt" [ "$(sed -n 13p <<<"$screen")" == '$' ]
}

# error_exit NAME TEXT... : the command that pane_run_keep started ends with
# code 1, its lines right below the command line and then the prompt: the
# screen was neither cleared nor taken over.
error_exit() {
  local name=$1 screen expected
  shift
  pane_wait_exit || return
  check "$name: exit code 1" [ "$exit_code" == 1 ]
  modes_unchanged "$name"
  check "$name: the command line stays" grep -qF run.sh <<<"$(pane_row 1)"
  screen=$(after_command)
  expected=$(printf '%s\n' "$@" '$')
  check "$name: the text below the command line" [ "$screen" == "$expected" ]
  if [[ $screen != "$expected" ]]; then sed 's/^/  | /' <<<"$screen"; fi
}

# --- 80 x 25: the first page, PgDn, Esc.
tmux_start 80 25
pane_run_keep ./folio book.txt
first_page "80 x 25"
pane_keys PageDown
expect_text "PgDn" "Line 25 of the terminal test book."
check "PgDn: page 2 at column 75" [ "$(column_75)" == 2 ]
pane_keys Escape
pane_wait_exit
check "80 x 25: Esc ends with exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "80 x 25"
closing_notice "80 x 25"

# --- 120 x 40: the whole window: 39 lines of the text above the status
# line on row 40, whose first 80 columns are as on 80 x 25 and whose rest
# names the text, the page of the book and how far through it the view is.
tmux_start 120 40
pane_run_keep ./folio book.txt
first_page "120 x 40" 40
status=$(pane_row 40)
check "120 x 40: the status line past column 80 ('${status:80}')" \
  matches "${status:80}" '^ +book\.txt +page 1 of 3 +65%$'
check "120 x 40: the first 80 columns of the status line as on 80 x 25" \
  matches "${status:0:80}" '^↑ ↓ ← → PgUp, PgDn, Home, End, Pg #, \[A\]lign, \[S\]can, \[R\]epeat, ESC=End +1 *$'
pane_keys Space
expect_text "120 x 40: Space moves by the 39 lines shown" "Line 40 of the terminal test book."
check "120 x 40: Space: line 40 on row 1" \
  [ "$(pane_row 1)" == "Line 40 of the terminal test book." ]
check "120 x 40: Space: 100% through" matches "$(pane_row 40)" 'page 3 of 3 +100%$'
pane_keys Escape
pane_wait_exit
check "120 x 40: exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "120 x 40"
closing_notice "120 x 40"

# --- 100 x 40 grown to 120 x 45 and back to 80 x 25: the window follows
# at once, before any key.
tmux_start 100 40
pane_run_keep ./folio book.txt
first_page "before the resize" 40
tmux_resize 120 45
wait_for_text "Line 44 of the terminal test book." 5
first_page "grown to 120 x 45" 45
tmux_resize 80 25
wait_for_gone "Line 25 of the terminal test book." 5
first_page "shrunk to 80 x 25"
check "shrunk to 80 x 25: nothing right of column 80" [ "$(longest_row)" -le 80 ]
# A prompt moves with the status line, keeping what was typed.
pane_keys s
pane_keys -l "Line 3"
wait_for_text "scan for : Line 3" 5
tmux_resize 100 30
wait_for_text "Line 29 of the terminal test book." 5
check "resized in the prompt: the prompt on row 30 ('$(pane_row 30)')" \
  matches "$(pane_row 30)" '^scan for : Line 3 {60}'
pane_keys -l 0
pane_keys Enter
expect_text "resized in the prompt: the find" "Line 30 of the terminal test book."
check "resized in the prompt: line 25 on row 1 ('$(pane_row 1)')" \
  [ "$(pane_row 1)" == "Line 25 of the terminal test book." ]
pane_keys Escape
pane_wait_exit
check "resized: exit code 0" [ "$exit_code" == 0 ]

# --- 70 x 20: one line asks for a larger window; grown to 80 x 25 the page
# shows at once.
tmux_start 70 20
pane_run_keep ./folio book.txt
expect_text "70 x 20" "$notice"
check "70 x 20: the notice is all there is" [ "$(pane_screen | grep -c .)" == 1 ]
tmux_resize 80 25
first_page "grown to 80 x 25"
pane_keys Escape
pane_wait_exit
check "70 x 20: exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "70 x 20"

# --- Standard input and output redirected: the screen and the keys are
# still the terminal's, and nothing goes to the file.
tmux_start 80 25
pane_run_keep sh -c './folio book.txt <empty.txt >out.txt'
first_page "redirected"
pane_keys Escape
pane_wait_exit
check "redirected: exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "redirected"
check "redirected: nothing on standard output" [ ! -s "$work/out.txt" ]
closing_notice "redirected"

# --- The error exits, as typed in the terminal.
pane_run_keep ./folio
error_exit "no argument" "${usage[@]}"
pane_run_keep ./folio missing.txt
error_exit "missing file" "ERROR! File not found." "folio: missing.txt: No such file or directory"
pane_run_keep ./folio empty.txt
error_exit "empty file" "ERROR! Empty file." "folio: empty.txt: Empty file"
mkdir -p "$work/book"
pane_run_keep ./folio book
error_exit "folder" "ERROR! File not found." "folio: book: Is a directory"
if [[ $(id -u) == 0 ]]; then
  echo "SKIP (unreadable file): running as root, which may read a file of mode 000"
else
  cp "$work/book.txt" "$work/locked.txt"
  chmod 000 "$work/locked.txt"
  pane_run_keep ./folio locked.txt
  pane_wait_exit
  check "unreadable file: exit code 1" [ "$exit_code" == 1 ]
  modes_unchanged "unreadable file"
  # The text is read only after the screen was first shown, so the error
  # stands on the final screen, left on the terminal.
  check "unreadable file: the error text" grep -qF "ERROR! Unexpected file error." <<<"$(pane_screen)"

fi

# --- The question before a file that may be binary: a NUL in its first
# 4 KiB, or more than 30% of them controls other than tab, CR, LF, FF and
# Esc. N or Esc ends with nothing shown and exit code 0, Y shows the text;
# --binary does not ask.
{
  printf '\177ELF\002\001\001\000\000'
  cat "$work/book.txt"
} >"$work/tool"
{
  head -c 400 /dev/zero | tr '\0' '\001'
  head -c 600 /dev/zero | tr '\0' 'a'
} >"$work/controls.dat"
question=" may be a binary file. See it anyway? (Y/N)"
for answer in n N Escape; do
  pane_run_keep ./folio tool
  expect_row_like "binary, $answer: the question" 25 "^tool may be a binary file\. See it anyway\? \(Y/N\)\$" ||
    continue
  check "binary, $answer: nothing but the question" [ -z "$(pane_screen | sed -n '1,24p' | tr -d ' \n')" ]
  pane_keys x
  sleep 0.2
  check "binary, $answer: x is no answer" [ "$(pane_row 25)" == "tool$question" ]
  pane_keys "$answer"
  pane_wait_exit
  check "binary, $answer: exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "binary, $answer"
  check "binary, $answer: nothing is left shown" [ "$(after_command)" == '$' ]
  check "binary, $answer: no index file" [ ! -e "$work/tool.NDX" ]
done
pane_run_keep ./folio controls.dat
expect_row_like "mostly controls: the question" 25 "^controls\.dat may be a binary file\."
pane_keys y
# One line of 1,000 characters: the status line says so first.
expect_row_like "mostly controls, y: the text" 25 '^1 line is longer than 128 characters: w wraps them +1 *$'
check "mostly controls, y: row 1 of its glyphs" matches "$(pane_row 1)" '^☺{80}$'
pane_keys Escape
pane_wait_exit
check "mostly controls, y: exit code 0" [ "$exit_code" == 0 ]
# The program's first line runs on into the book's first line.
pane_run_keep ./folio tool
expect_row_like "binary, Y: the question" 25 ' may be a binary file\.' && pane_keys Y
expect_row_like "binary, Y: the text" 2 '^Line 02 of the terminal test book\.$'
check "binary, Y: row 1" matches "$(pane_row 1)" 'ELF.*Line 01 of the terminal test book\.$'
pane_keys Escape
pane_wait_exit
check "binary, Y: exit code 0" [ "$exit_code" == 0 ]
pane_run_keep ./folio --binary tool
expect_row_like "--binary: the text at once" 25 '^↑ ↓ ← → '
check "--binary: row 2" [ "$(pane_row 2)" == "Line 02 of the terminal test book." ]
pane_keys Escape
pane_wait_exit
check "--binary: exit code 0" [ "$exit_code" == 0 ]

# --- No terminal at all: one line on standard error, exit code 1. A file
# that cannot be read, and a command line that cannot be used, are told
# first, as they would be with a terminal.
(cd "$work" && setsid -w ./folio book.txt </dev/null >no-tty.out 2>no-tty.err)
code=$?
check "no terminal: exit code 1" [ "$code" == 1 ]
check "no terminal: one line on standard error" [ "$(wc -l <"$work/no-tty.err")" == 1 ]
check "no terminal: the line names the program" grep -q '^folio: ' "$work/no-tty.err"
check "no terminal: nothing on standard output" [ ! -s "$work/no-tty.out" ]
no_terminal_rows=(
  "missing.txt|1|folio: missing.txt: No such file or directory"
  "book|1|folio: book: Is a directory"
  "empty.txt|1|folio: empty.txt: Empty file"
  "--tabs=200 book.txt|2|folio: invalid tab stop '200': a number from 0 to 128"
)
for item in "${no_terminal_rows[@]}"; do
  IFS='|' read -r arguments want_code want_error <<<"$item"
  read -ra words <<<"$arguments"
  (cd "$work" && setsid -w ./folio "${words[@]}" </dev/null >no-tty.out 2>no-tty.err)
  code=$?
  check "no terminal, $arguments: exit code $want_code (got $code)" [ "$code" == "$want_code" ]
  check "no terminal, $arguments: '$want_error' first ('$(head -1 "$work/no-tty.err")')" \
    [ "$(head -1 "$work/no-tty.err")" == "$want_error" ]
  check "no terminal, $arguments: nothing on standard output" [ ! -s "$work/no-tty.out" ]
done

# --- --help and --version.
# The usage as Linux commands write it comes first; the PC's usage text is
# only for a start without a file name.
check "--help starts with the short usage and the options, with plain line ends" \
  [ "$("$FOLIO_BIN" --help | head -2 | od -An -c)" == "$(printf 'Usage: folio [OPTION]... [+N | +/TEXT] [FILE]\nOptions:\n' | od -An -c)" ]
check "--help holds nothing of the PC's usage text" \
  [ "$("$FOLIO_BIN" --help | grep -cF -e "${usage[0]}" -e 'ASCII file' -e 'any number of lines')" == 0 ]
check "--help has no CR" [ "$("$FOLIO_BIN" --help | tr -cd '\r' | wc -c)" == 0 ]
check "--help lists the options" \
  matches "$("$FOLIO_BIN" --help)" $'Options:\n.*--encoding=NAME.*utf-8.*\n.*--help'
check "--help fits 80 columns" [ "$("$FOLIO_BIN" --help | awk 'length > 80' | wc -l)" == 0 ]
check "--help names the keys of other pagers" \
  matches "$("$FOLIO_BIN" --help | tr '\n' ' ')" 'y, j, e,.*Ctrl\+B, Ctrl\+F,.*Ctrl\+U, Ctrl\+D move; = .*Ctrl\+L redraws'
check "--help names -h and -V" [ "$("$FOLIO_BIN" --help | grep -cE -- '-h, --help|-V, --version')" == 2 ]
"$FOLIO_BIN" --help >/dev/null
check "--help: exit code 0" [ $? == 0 ]
check "--version" matches "$("$FOLIO_BIN" --version)" '^Folio [0-9]+\.[0-9]+\.[0-9]+$'

finish
