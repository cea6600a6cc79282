#!/usr/bin/env bash
# The keys a Linux reader reaches for first, in a real terminal under tmux,
# as a table of cases (keys in, screens out) at 80 x 25 and at 80 x 24: q,
# Space, f, b, g, <, G, >, /, ?, n, N, Ctrl+F, Ctrl+B, Ctrl+D, Ctrl+U, j, e,
# y, =, Ctrl+L after another program wrote on the screen, the help, "Not
# found", Esc at once before a key's sequence as Alt, a paste into the scan
# prompt, a paste outside a prompt, bursts of keys sent at once (every key
# counts), the mouse wheel with --mouse, and NO_COLOR. The keys of before
# keep their meaning beside them.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 700 lines: blocks 1 and 2 full, block 3 with 220 lines, so 30
# pages. Line 100 (page 5, row 4) and line 500 (page 21, row 20) hold the
# word treasure; line 650 holds deepword only past column 128.
for ((n = 1; n <= 700; n++)); do
  case $n in
    100) printf 'Line %03d hides the treasure.\n' "$n" ;;
    500) printf 'Line %03d holds more treasure, and a long line to paste for.\n' "$n" ;;
    650) printf 'Line %03d %s deepword\n' "$n" "$(printf '%0150d' 0)" ;;
    *) printf 'Line %03d of the book.\n' "$n" ;;
  esac
done >"$work/book.txt"
# The same book in UTF-8: line 300 (page 13, row 12) holds three CJK
# characters.
sed 's/^Line 300 of the book\.$/Line 300 says 日本語 in Japanese./' "$work/book.txt" >"$work/nihongo.txt"

# The row of the terminal that shows the status line.
status_row=25

# step NAME STEP: one step of a case. Most keys are followed by a check of
# the screen they lead to before the next key goes, so that a failure
# names the key that led to it; a burst sends its keys at once.
#   k:KEY...      presses keys by their tmux names, all in one send-keys
#   x:HEX...      sends bytes, as a terminal sends them
#   t:TEXT        types TEXT into the scan prompt, one character at a time,
#                 each once the one before shows
#   l:TEXT        sends TEXT in one write, without paste marks, as a paste
#                 that the terminal does not mark or an input method does
#   v:TEXT        pastes TEXT, marked as a paste where folio asked for that
#   w:BYTES       writes BYTES (printf's escapes) straight to the pane's
#                 terminal, as a background job would, behind folio's back
#   r:N:REGEX     row N (s for the status line) comes to match REGEX
#   n:N:REGEX     row N does not come to match REGEX within a second
#   c:N:CELL      the first cell of row N, as pane_cells gives it
#   m:FLAG        tmux's mouse mode for the pane (1 on, 0 off)
#   end           folio ends with exit code 0, the terminal as it was
step() {
  local name=$1 what=$2 row pattern
  case $what in
    k:*) read -ra keys <<<"${what#k:}" && pane_keys "${keys[@]}" ;;
    x:*) read -ra keys <<<"${what#x:}" && tmx send-keys -t test -H "${keys[@]}" ;;
    t:*)
      local text=${what#t:} i
      for ((i = 0; i < ${#text}; i++)); do
        pane_keys -l "${text:i:1}"
        wait_for_row "$status_row" "^.{11}${text:0:i+1} *( [0-9]+)?\$" 5 ||
          fail "$name: typing $text, the status line is '$(pane_row "$status_row")'"
      done
      ;;
    l:*) pane_keys -l "${what#l:}" ;;
    v:*)
      tmx set-buffer -- "${what#v:}"
      tmx paste-buffer -p -t test
      ;;
    w:*) printf '%b' "${what#w:}" >"$(tmx display -p -t test '#{pane_tty}')" ;;
    r:*)
      row=${what#r:}
      pattern=${row#*:}
      row=${row%%:*}
      [[ $row == s ]] && row=$status_row
      expect_row_like "$name" "$row" "$pattern" 5
      ;;
    n:*)
      row=${what#n:}
      pattern=${row#*:}
      row=${row%%:*}
      [[ $row == s ]] && row=$status_row
      ! wait_for_row "$row" "$pattern" 1 || fail "$name: row $row came to be '$(pane_row "$row")'"
      ;;
    c:*)
      row=${what#c:}
      pattern=${row#*:}
      row=${row%%:*}
      [[ $row == s ]] && row=$status_row
      local cell
      cell=$(pane_cells "$row" | head -1)
      [[ $cell == "$pattern" ]] || fail "$name: row $row starts with the cell '$cell', expected '$pattern'"
      ;;
    m:*)
      local flag
      flag=$(tmx display -p -t test '#{mouse_standard_flag}#{mouse_sgr_flag}')
      [[ $flag == "${what#m:}${what#m:}" ]] || fail "$name: the pane's mouse modes are '$flag'"
      ;;
    end)
      pane_wait_exit 10 || return
      check "$name: exit code 0" [ "$exit_code" == 0 ]
      modes_unchanged "$name"
      ;;
    *) fail "$name: unknown step $what" ;;
  esac
}

# run_case ROWS NAME COMMAND STEP...: folio started by COMMAND (words run
# by sh -c) in a window of 80 x ROWS, then the steps. A case that does not
# end by itself is ended with Esc.
run_case() {
  local rows=$1 name="$2 ($1 rows)" command=$3 what
  shift 3
  status_row=$rows
  tmux_resize 80 "$rows"
  pane_run sh -c "$command"
  expect_row_like "$name: the first page" 1 '^Line 001 ' 10 || return
  for what in "$@"; do step "$name" "$what"; done
  if [[ ! -e $work/exit ]]; then
    pane_keys Escape
    step "$name" end
  fi
}

tmux_start 80 25

cases() {
  local rows=$1
  run_case "$rows" "q ends" ./folio\ book.txt k:q end
  run_case "$rows" "Q ends" ./folio\ book.txt k:Q end
  run_case "$rows" "g, <, G and > go to the first and last pages" ./folio\ book.txt \
    k:G 'r:1:^Line 697 ' 'r:s: 30 *$' k:g 'r:1:^Line 001 ' k:\> 'r:1:^Line 697 ' k:\< 'r:1:^Line 001 ' \
    k:End 'r:1:^Line 697 ' k:Home 'r:1:^Line 001 '
  run_case "$rows" "/ ignores case, n goes on, N goes back" ./folio\ book.txt \
    k:/ 'r:s:^scan for :$' t:TREASURE k:Enter 'r:1:^Line 097 ' 'r:4:^Line 100 hides' 'c:4:L 7 4 b' 'r:s: 5 *$' \
    k:n 'r:1:^Line 481 ' 'r:20:^Line 500 holds' 'r:s: 21 *$' k:N 'r:4:^Line 100 hides' k:R 'r:20:^Line 500 '
  run_case "$rows" "? scans backward from the line above the view" ./folio\ book.txt \
    k:G 'r:1:^Line 697 ' k:? 'r:s:^scan back:( +[0-9]+)?$' t:treasure k:Enter 'r:20:^Line 500 holds' k:n 'r:4:^Line 100 hides'
  run_case "$rows" "a scan that finds nothing says so and keeps the view" ./folio\ book.txt \
    k:PageDown 'r:1:^Line 025 ' k:/ t:nowhere k:Enter 'r:s:^Not found: nowhere +2 *$' 'r:1:^Line 025 ' \
    k:Down 'r:s:^↑ ↓ ← → PgUp' 'r:1:^Line 026 ' \
    k:/ t:deepword k:Enter 'r:s:^Not found: deepword' 'r:1:^Line 026 '
  run_case "$rows" "F1, h and H show the help, any key returns" ./folio\ book.txt \
    k:PageDown 'r:1:^Line 025 ' k:F1 'r:1:^ Folio: the keys' 'r:19:^ Text +book\.txt$' 'r:21:^ Lines +700 \(1 is longer than 128 characters\)$' 'r:22:^ Pages +30$' \
    "r:$((rows == 25 ? 25 : 24)):^ Press any key" \
    k:x 'r:1:^Line 025 ' k:h 'r:1:^ Folio: the keys' k:Down 'r:1:^Line 025 ' k:H 'r:20:^ Encoding +cp437$' \
    k:Escape 'r:1:^Line 025 '
  # The keys of other pagers: Ctrl+F and Ctrl+B a page, Ctrl+D and Ctrl+U
  # half a screen (12 lines, or 11 of the 23 a window of 24 rows shows), j
  # and e a line down, y a line up.
  local half=$(((rows - 1) / 2))
  run_case "$rows" "Ctrl+F, Ctrl+B, Ctrl+D, Ctrl+U, j, e and y" ./folio\ book.txt \
    k:C-f 'r:1:^Line 025 ' 'r:s: 2 *$' k:C-b 'r:1:^Line 001 ' \
    k:C-d "r:1:^Line $(printf %03d $((1 + half))) " k:C-u 'r:1:^Line 001 ' \
    k:j 'r:1:^Line 002 ' k:e 'r:1:^Line 003 ' k:y 'r:1:^Line 002 ' k:C-f 'r:1:^Line 026 ' \
    k:G 'r:1:^Line 697 ' k:C-b 'r:1:^Line 673 ' k:g 'r:1:^Line 001 ' k:C-u 'r:1:^Line 001 '
  # = tells where the view is until the next key. Ctrl+L draws every cell
  # anew: once another program has written on the screen (and moved the
  # cursor), a key that changes only the status line leaves row 5 spoilt;
  # Ctrl+L mends the whole screen.
  run_case "$rows" "= and Ctrl+L" ./folio\ book.txt \
    k:= 'r:s:^book\.txt: line 1 of 700, page 1 of 30, 3% +1 *$' k:Down 'r:s:^↑ ↓ ← → PgUp' \
    k:PageDown 'r:1:^Line 026 ' 'w:\e[5;1HSCRIBBLED OVER' 'r:5:^SCRIBBLED OVER' \
    k:= 'n:5:^Line 030 ' k:C-l 'r:5:^Line 030 of the book\.$' 'r:s:^↑ ↓ ← → PgUp.* 2 *$' \
    'r:1:^Line 026 ' k:= "r:s:^book\\.txt: line 26 of 700, page 2 of 30, $((rows == 25 ? 7 : 6))% +2 *$" 'r:5:^Line 030 '
  # Esc at once before PgDn is Alt+PgDn: ten pages on, and Folio goes on;
  # a lone Esc still ends it.
  run_case "$rows" "Esc at once before PgDn moves a block" ./folio\ book.txt \
    'x:1b 1b 5b 36 7e' 'r:1:^Line 241 ' k:Down 'r:1:^Line 242 ' 'x:1b 1b 5b 35 7e' 'r:1:^Line 002 ' \
    k:M-PageDown 'r:1:^Line 242 ' k:Escape end
  # A paste comes whole into the prompt; outside a prompt a paste does
  # nothing.
  run_case "$rows" "a long text pasted into / is found" ./folio\ book.txt \
    k:/ 'v:a long line to paste for' 'r:s:^scan for : a long line to paste for' k:Enter 'r:20:^Line 500 holds' \
    'v:9' k:Down 'r:1:^Line 482 ' 'r:s: 21 *$'
  # Keys that arrive together, each burst in one send-keys, all count.
  run_case "$rows" "ten Downs in one burst move ten lines" ./folio\ book.txt \
    'k:Down Down Down Down Down Down Down Down Down Down' 'r:1:^Line 011 ' k:Down 'r:1:^Line 012 '
  run_case "$rows" "1, 2 and Enter at once go to page 12" ./folio\ book.txt \
    'k:1 2 Enter' 'r:1:^Line 265 ' 'r:s: 12 *$' 'k:2 9 Enter g' 'r:1:^Line 001 ' 'r:s: 1 *$'
  run_case "$rows" "an unmarked paste enters the scan prompt whole" ./folio\ book.txt \
    'l:/more treasure, and a long line to paste' \
    'r:s:^scan for : more treasure, and a long line to paste *( [0-9]+)?$' \
    k:Enter 'r:20:^Line 500 holds' 'r:s: 21 *$'
  run_case "$rows" "three CJK characters written at once enter the prompt whole" ./folio\ nihongo.txt \
    k:/ 'r:s:^scan for :' 'l:日本語' 'r:s:^scan for : 日本語 *( [0-9]+)?$' \
    k:Enter 'r:12:^Line 300 says 日本語 in Japanese\.$' 'r:1:^Line 289 ' 'r:s: 13 *$'
}

cases 25
cases 24

# At 80 x 24 the window shows 23 lines above the status line; Space and b
# move by those 23, PgUp and PgDn and the page numbers keep their pages,
# and Down brings the 24th line of a page into view.
# Line 650 is longer than a row: the status line says so until the first
# key.
run_case 24 "the window and its moves" ./folio\ book.txt \
  'r:23:^Line 023 ' 'r:24:^1 line is longer than 128 characters: w wraps them +1 *$' k:Space 'r:1:^Line 024 of the book\.$' 'c:1:L 7 4 u' 'r:2:^Line 025 ' 'r:3:^Line 026 ' 'r:24: 2 *$' \
  k:b 'r:1:^Line 001 ' k:PageDown 'r:1:^Line 025 ' 'r:24: 2 *$' k:PageUp 'r:1:^Line 001 ' k:Down 'r:1:^Line 002 ' 'r:23:^Line 024 ' \
  k:f 'r:1:^Line 025 ' k:PageDown 'r:1:^Line 049 '
run_case 25 "Space, f and b by a page on 25 rows" ./folio\ book.txt \
  'r:24:^Line 024 ' 'r:25: 1 *$' k:Space 'r:1:^Line 025 ' k:f 'r:1:^Line 049 ' k:b 'r:1:^Line 025 ' \
  k:Down 'r:1:^Line 026 ' k:Space 'r:1:^Line 050 '

# The wheel scrolls three lines a notch with --mouse, which takes the
# mouse from the terminal only while Folio runs.
run_case 25 "--mouse" ./folio\ --mouse\ book.txt m:1 'x:1b 5b 3c 36 35 3b 31 3b 31 4d' 'r:1:^Line 004 ' \
  'x:1b 5b 4d 60 21 21' 'r:1:^Line 001 ' k:q end m:0
run_case 25 "no --mouse" ./folio\ book.txt m:0 k:q end

# NO_COLOR: the text plain, the status line reverse, the found line bold
# reverse.
run_case 25 "NO_COLOR" NO_COLOR=1\ ./folio\ book.txt 'c:1:L 7 0 ' 'c:s:1 7 0 r' k:Down 'c:s:↑ 7 0 r' \
  k:/ t:treasure k:Enter 'r:4:^Line 100 hides' 'c:4:L 7 0 br' 'c:5:L 7 0 '
run_case 25 "NO_COLOR empty keeps the colours" NO_COLOR=\ ./folio\ book.txt 'c:1:L 7 4 ' 'c:s:1 7 0 b' k:Down 'c:s:↑ 7 0 b'

# Pastes are marked off only while Folio runs: with the shell's own
# bracketed paste off, a paste after Folio has ended comes without marks.
pane_type "bind 'set enable-bracketed-paste off'"
run_case 25 "bracketed paste is turned off at the end" ./folio\ book.txt k:q end
pane_run sh -c 'cat -v >pasted.txt'
sleep 0.2
tmx set-buffer -- "plain"
tmx paste-buffer -p -t test
pane_keys Enter C-d
pane_wait_exit 5
check "after folio: a paste is plain" [ "$(cat "$work/pasted.txt")" == plain ]

finish
