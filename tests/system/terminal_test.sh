#!/usr/bin/env bash
# The real terminal layer in a real terminal: tmux gives the probe program a
# terminal, keys are typed with send-keys and the screen is read back with
# capture-pane. The probe shows the glyphs of every byte and a row of
# colours, and writes the code of each key it reads (see
# tests/support/terminal_probe.cpp).

set -u
: "${TERMINAL_PROBE:?TERMINAL_PROBE must name the built terminal_probe}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
# Short names keep the command lines in the pane on one row.
ln -s "$TERMINAL_PROBE" "$work/probe"
probe=./probe

# The glyph rows of the probe: a letter, the bytes, a bar (byte 0 is an
# empty cell and byte 255 a no-break space).
glyphs_a='A ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂|'
glyphs_b='BÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐|'
glyphs_c="C└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"$'\xc2\xa0'"|"
ascii_a='A @@****.#o#mfdd*><|!PS-|^v><L-^v^|'
ascii_b='BCueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>###|++++++|+++++|'
ascii_c='C++++-++++++++=+++++++++++++#####aBGpSsutFOOd8fen=+><()/~o..vn2# |'

# While the probe runs, the pane shows its screen from the top left.
screen_row() { pane_row "$1"; }

start_probe() {
  key_count=0
  pane_run_keep "$probe" keys pid
  expect_text "the probe starts" "READY"
}

# press KEY... EXPECTED: presses the keys and waits until the probe shows
# the next key number with the expected code.
key_count=0
press() {
  local expected=${*: -1}
  key_count=$((key_count + 1))
  pane_keys "${@:1:$#-1}"
  if ! wait_for_line "LAST #$key_count: $expected" 5; then
    fail "key ${*:1:$#-1}: expected code $expected, the probe shows: $(pane_screen | grep LAST)"
    key_count=$(pane_screen | sed -n 's/.*LAST #\([0-9]*\):.*/\1/p')
  fi
}

quit_probe() {
  pane_keys q
  pane_wait_exit
}

# --- Keys: what tmux sends for each key decodes to its PC code.
tmux_start 80 25 screen
start_probe
key_count=0
press PageDown -81
press PageUp -73
press Up -72
press Down -80
press Left -75
press Right -77
press Home -71
press End -79
press C-PageDown -118
press C-PageUp -132
press M-PageDown -118
press M-PageUp -132
press IC -82
press DC -83
press F1 -59
press F5 -63
press F10 -68
press Escape 27
press Enter 13
press BSpace 8
press C-h 8
press Tab 9
press a 97
# A sequence that names no key is dropped whole: the next key is the next
# number in the log, with nothing stray before it.
pane_keys -H 1b 5b 39 39 7a
sleep 0.2
press c 99

# --- The screen: every byte as its glyph, the colours of the attributes.
check "glyph row of bytes 0-31 and 127" [ "$(screen_row 2)" == "$glyphs_a" ]
check "glyph row of bytes 128-191" [ "$(screen_row 3)" == "$glyphs_b" ]
check "glyph row of bytes 192-255" [ "$(screen_row 4)" == "$glyphs_c" ]
# The 16 character colours, then the 8 backgrounds under bright white, then
# blinking light red (attribute 140). As "screen" the terminal has 8
# colours: the bright ones are bold.
expected_colours="D 7 0 
f 0 0 
f 4 0 
f 2 0 
f 6 0 
f 1 0 
f 5 0 
f 3 0 
f 7 0 
f 0 0 b
f 4 0 b
f 2 0 b
f 6 0 b
f 1 0 b
f 5 0 b
f 3 0 b
f 7 0 b
b 7 0 b
b 7 4 b
b 7 2 b
b 7 6 b
b 7 1 b
b 7 5 b
b 7 3 b
b 7 7 b
  7 0 
b 1 0 bk
l 1 0 bk
i 1 0 bk
n 1 0 bk
k 1 0 bk"
check "colours of the attributes on an 8-colour terminal" \
  [ "$(pane_cells 5)" == "$expected_colours" ]
# The cursor stands where the screen puts it: row 25, column 75.
check "cursor at row 25, column 75" \
  [ "$(tmx display -p -t test '#{cursor_y},#{cursor_x}')" == "24,74" ]

# --- Typed ahead: a key pressed during a pause is the next key read; a
# flush, as before a question, drops it.
press p 112
expect_text "pause" "PAUSED"
pane_keys y
key_count=$((key_count + 1))
wait_for_line "LAST #$key_count: 121" 5 ||
  fail "a key typed during a pause is kept: the probe shows $(pane_screen | grep LAST)"
press f 102
expect_text "pause before a flush" "PAUSED"
pane_keys y
expect_text "after the flush" "READY"
press z 122
# The key log runs on from row 10 over the rows below it.
check "the key typed before the flush was dropped" \
  matches "$(pane_screen | sed -n '10,24p' | tr -d '\n')" "^KEYS:.* 112 121 102 122\$"

# --- Bell.
rm -f "$work/bell"
press b 98
sleep 0.3
check "b rings the terminal bell" [ -e "$work/bell" ]

# --- Resize: too small shows one line asking for more; large enough again
# repaints at once; larger shows the screen at the top left.
notice="Please make the window at least 80 x 25."
tmux_resize 60 20
expect_text "60 x 20" "$notice"
check "60 x 20 shows only the notice" [ "$(pane_screen | grep -c .)" == 1 ]
tmux_resize 80 25
expect_text "back to 80 x 25" "$glyphs_b"
check "80 x 25 repaints the whole screen" [ "$(screen_row 25)" == \
  "q quits  p pauses  o writes a line  x throws  b beeps" ]
tmux_resize 100 40
expect_text "100 x 40" "$glyphs_a"
check "100 x 40: the screen at the top left" [ "$(screen_row 4)" == "$glyphs_c" ]
check "100 x 40: nothing below row 25" [ -z "$(pane_screen | sed -n '26,40p' | tr -d ' \n')" ]
tmux_resize 80 25
expect_text "80 x 25 again" "$glyphs_a"

# --- The normal end leaves the closing lines readable on the normal
# screen, and the terminal in the modes it had.
quit_probe
check "q ends with exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "normal end"
screen=$(after_command)
check "closing line one follows the command line" \
  [ "$(sed -n 1p <<<"$screen")" == "Probe closing line one" ]
check "closing line two is 11 rows lower at column 10" \
  [ "$(sed -n 12p <<<"$screen")" == "         Probe closing line two" ]
check "rows between the closing lines are empty" [ -z "$(sed -n 2,11p <<<"$screen" | tr -d '\n')" ]
check "the shell's prompt follows" [ "$(sed -n 13p <<<"$screen")" == '$' ]

# --- Ctrl+Z gives the terminal back to the shell; fg repaints everything,
# and the keys are read as before. The probe runs as the shell's own job
# here, so that the shell reports the stop only once the probe has stopped.
key_count=0
pane_clear
pane_type "$probe keys pid"
expect_text "the probe starts" "READY"
press Up -72
before_stop=$(pane_screen)
pane_keys C-z
expect_text "Ctrl+Z" "Stopped"
check "stopped: the probe's screen is gone" wait_for_gone "$glyphs_a" 2
pane_type "fg"
expect_text "fg" "$glyphs_a"
sleep 0.2
check "fg repaints the whole screen" [ "$(pane_screen)" == "$before_stop" ]
press Down -80
pane_keys q
check "the probe ends after fg" wait_for_line '$' 5

# --- Signals end the probe with the terminal restored, as the wrapper in
# the pane sees it right after the probe died.
for signal in TERM HUP INT; do
  start_probe
  kill -s "$signal" "$(cat "$work/pid")"
  pane_wait_exit
  check "kill -$signal: died of the signal" [ "$exit_code" == $((128 + $(kill -l "$signal"))) ]
  modes_unchanged "kill -$signal"
  check "kill -$signal: back on the normal screen" wait_for_gone "$glyphs_a" 2
done
start_probe
pane_keys C-c
pane_wait_exit
check "Ctrl+C: died of SIGINT" [ "$exit_code" == 130 ]
modes_unchanged "Ctrl+C"

# --- An exception: the terminal restored, one line on standard error.
pane_run_keep sh -c '"$0" keys 2>stderr' "$probe"
expect_text "the probe starts" "READY"
pane_keys x
pane_wait_exit
check "an exception ends with exit code 1" [ "$exit_code" == 1 ]
modes_unchanged "exception"
check "an exception writes one line on standard error" \
  [ "$(cat "$work/stderr")" == "terminal_probe: the probe failed on request" ]

# --- An error before any screen: the text on the line below the command,
# the terminal untouched.
pane_run_keep "$probe" error
pane_wait_exit
check "error exit code 1" [ "$exit_code" == 1 ]
modes_unchanged "error exit"
check "the command line stays on the screen" grep -qF "run.sh" <<<"$(pane_row 1)"
check "the error text on the next line" [ "$(pane_row 2)" == "ERROR! File not found." ]
check "then the prompt" [ "$(pane_row 3)" == '$' ]

# --- Standard output redirected: the screen still reaches the terminal,
# and what is written to standard output goes to the file.
pane_run_keep sh -c '"$0" keys >stdout' "$probe"
expect_text "stdout redirected: the screen" "$glyphs_c"
key_count=0
press o 111
quit_probe
check "stdout redirected: exit code 0" [ "$exit_code" == 0 ]
check "stdout redirected: the line in the file" \
  [ "$(od -An -c "$work/stdout" | tr -s ' ')" == "$(printf 'Probe output line\r\n' | od -An -c | tr -s ' ')" ]
check "stdout redirected: closing lines on the terminal" \
  [ "$(after_command | head -1)" == "Probe closing line one" ]

# --- A locale that is not UTF-8 gets plain ASCII stand-ins.
pane_run_keep env LC_ALL=C "$probe" keys
expect_text "C locale" "$ascii_c"
check "C locale: bytes 0-31 and 127" [ "$(screen_row 2)" == "$ascii_a" ]
check "C locale: bytes 128-191" [ "$(screen_row 3)" == "$ascii_b" ]
quit_probe
modes_unchanged "C locale"

# --- A UTF-8 locale that is named but not installed still means UTF-8.
pane_run_keep env LC_ALL=xx_YY.UTF-8 "$probe" keys
expect_text "uninstalled UTF-8 locale" "$glyphs_c"
quit_probe
modes_unchanged "uninstalled UTF-8 locale"

# --- A terminal with 16 colours shows the bright ones as colours.
tmux_start 80 25 tmux-256color
start_probe
cells=$(pane_cells 5 | sed -n '10,17p' | cut -d' ' -f2,4 | tr '\n' ' ')
check "tmux-256color: bright colours without bold (got $cells)" \
  [ "$cells" == "8  12  10  14  9  13  11  15  " ]
quit_probe
check "tmux-256color: exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "tmux-256color"

# --- A terminal without a second screen (the Linux console): the closing
# lines on a cleared screen.
tmux_start 80 25 linux
start_probe
quit_probe
modes_unchanged "linux"
check "linux: closing line one at the top" [ "$(pane_row 1)" == "Probe closing line one" ]
check "linux: closing line two" [ "$(pane_row 12)" == "         Probe closing line two" ]

# --- Started in a window too small, the probe asks for more, and shows its
# screen once it has it.
tmux_start 70 20 screen
key_count=0
pane_run_keep "$probe" keys
expect_text "started at 70 x 20" "$notice"
tmux_resize 80 25
expect_text "grown to 80 x 25" "$glyphs_a"
quit_probe
check "started small: exit code 0" [ "$exit_code" == 0 ]

# --- A terminal type that cannot show a screen, or that is not known, is
# as good as no terminal: one line on standard error, nothing else.
for type in dumb no-such-terminal; do
  pane_run_keep sh -c 'TERM=$1 "$0" keys 2>stderr' "$probe" "$type"
  pane_wait_exit
  check "TERM=$type: exit code 1" [ "$exit_code" == 1 ]
  modes_unchanged "TERM=$type"
  check "TERM=$type: one line on standard error" [ "$(wc -l <"$work/stderr")" == 1 ]
  check "TERM=$type: the line names the type" grep -qF "\"$type\"" "$work/stderr"
  check "TERM=$type: nothing on the screen" [ "$(after_command)" == '$' ]
done

# --- No terminal at all: the one that needs one says so, the other runs.
setsid -w "$TERMINAL_PROBE" keys </dev/null >"$work/out" 2>"$work/err"
code=$?
check "no terminal: exit code 1" [ "$code" == 1 ]
check "no terminal: one line on standard error" [ "$(wc -l <"$work/err")" == 1 ]
check "no terminal: nothing on standard output" [ ! -s "$work/out" ]
setsid -w "$TERMINAL_PROBE" optional </dev/null >"$work/out" 2>"$work/err"
code=$?
check "optional terminal: exit code 0" [ "$code" == 0 ]
check "optional terminal: runs without one" \
  [ "$(cat "$work/out")" == $'without a terminal\r' ]
check "optional terminal: nothing on standard error" [ ! -s "$work/err" ]

# --- --help and --version print and end at once, with plain line ends.
check "--help" [ "$("$TERMINAL_PROBE" --help | head -1)" == "Usage: terminal_probe [OPTION]... keys|error|optional [pidfile]" ]
check "--help lists the options" grep -qF -- "-h, --help" <<<"$("$TERMINAL_PROBE" --help)"
check "--version" matches "$("$TERMINAL_PROBE" --version)" '^Probe [0-9]+\.[0-9]+\.[0-9]+$'

finish
