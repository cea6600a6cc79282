#!/usr/bin/env bash
# Default options from the environment and the configuration file, as a
# user meets them: FOLIO and CONCORD, the file's shared lines and its
# [folio] and [concord] sections, the command line winning over both, and
# a bad option named with where it came from (exit 2). Concord runs with
# redirected streams; folio in a real terminal under tmux, where
# FOLIO=--tabs=0 shows the tab glyph and FOLIO=--wrap=40 wraps a long line.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
cd "$work" || exit 1
unset FOLIO CONCORD FOLIO_INDEX
export XDG_CONFIG_HOME="$work/config"
mkdir -p config/folio
config=$work/config/folio/config

for ((n = 1; n <= 100; n++)); do printf 'line %d apple\r\n' "$n"; done >book.txt
printf 'apple\nline\n' >words.txt

# run NAME EXPECTED-CODE EXPECTED-OUT EXPECTED-ERR [ENV=VALUE...] -- COMMAND...
run() {
  local name=$1 code=$2 out=$3 err=$4
  shift 4
  local -a assignments=()
  while [[ $1 != -- ]]; do
    assignments+=("$1")
    shift
  done
  shift
  env "${assignments[@]}" "$@" <words.txt >out 2>err
  local got=$?
  [[ $got == "$code" ]] || fail "$name: exit $got, not $code"
  [[ $(cat out) == "$out" ]] || fail "$name: output $(od -c out | head -3)"
  [[ $(cat err) == "$err" ]] || fail "$name: error output $(cat err)"
}

plain=$'apple: 1, 2, 3, 4, 5\nline: 1, 2, 3, 4, 5'
ranges=$'apple: 1-5\nline: 1-5'
bad() { printf "%s: %s\nUsage: %s [OPTION]... %s\nTry '%s --help' for more information." "$1" "$2" "$1" "$3" "$1"; }

: >"$config"
run "no defaults" 0 "$(printf '\r\napple, 1, 2, 3, 4, 5\r\nline, 1, 2, 3, 4, 5\r')" "" -- "$CONCORD_BIN" book.txt
run "CONCORD" 0 "$plain" "" CONCORD=--plain -- "$CONCORD_BIN" book.txt
run "CONCORD, two words and a quoted value" 0 "$ranges" "" "CONCORD=--plain  '--ranges'" -- \
  "$CONCORD_BIN" book.txt
run "CONCORD with the words' file" 0 "$plain" "" "CONCORD=--plain --words words.txt" -- \
  "$CONCORD_BIN" book.txt </dev/null
run "CONCORD naming a file" 2 "" "$(bad concord "CONCORD: 'book.txt' is not an option" FILE)" \
  CONCORD=book.txt -- "$CONCORD_BIN" book.txt
run "CONCORD unknown" 2 "" "$(bad concord "CONCORD: unknown option '--foo'" FILE)" \
  CONCORD=--foo -- "$CONCORD_BIN" book.txt
run "FOLIO does not reach concord" 0 "$plain" "" FOLIO=--foo -- "$CONCORD_BIN" --plain book.txt

printf '# both programs\n--encoding=cp437\n\n[folio]\n--bogus\n[concord]\n  --plain\n' >"$config"
run "the file's section" 0 "$plain" "" -- "$CONCORD_BIN" book.txt
run "the file and the variable" 0 "$ranges" "" CONCORD=--ranges -- "$CONCORD_BIN" book.txt
run "a bad option in folio's section" 2 "" "$(bad folio "$config:5: unknown option '--bogus'" '[+N | +/TEXT] [FILE]')" \
  -- "$FOLIO_BIN" book.txt
printf '[concord]\n--encoding=klingon\n' >"$config"
run "the command line wins" 0 "$plain" "" -- "$CONCORD_BIN" --encoding=cp437 --plain book.txt
run "a bad value from the file" 2 "" "$(bad concord "unknown encoding 'klingon'" FILE)" \
  -- "$CONCORD_BIN" --plain book.txt
printf '[concord]\n--plain=yes\n' >"$config"
run "a flag with a value in the file" 2 "" \
  "$(bad concord "$config:2: option '--plain' takes no value" FILE)" -- "$CONCORD_BIN" book.txt
printf '[pager]\n' >"$config"
run "an unknown section" 2 "" "$(bad concord "$config:1: unknown section '[pager]': [folio] or [concord]" FILE)" \
  -- "$CONCORD_BIN" book.txt
: >"$config"
run "FOLIO bad" 2 "" "$(bad folio "FOLIO: unknown option '--foo'" '[+N | +/TEXT] [FILE]')" FOLIO=--foo -- "$FOLIO_BIN" book.txt
run "FOLIO unterminated" 2 "" "$(bad folio "FOLIO: unterminated quote" '[+N | +/TEXT] [FILE]')" "FOLIO=--tabs '4" -- \
  "$FOLIO_BIN" book.txt
run "FOLIO=--version" 0 "$("$FOLIO_BIN" --version)" "" FOLIO=--version -- "$FOLIO_BIN"

# In the terminal: the tab of the text shows as the PC's ring with
# FOLIO=--tabs=0, as blanks without, and as blanks again when the command
# line says --tabs=8. The pane's shell has a home of its own: its config
# file is made there.
printf 'a\tb\r\n' >tab.txt
tmux_start 80 25
mkdir -p .config/folio
: >.config/folio/config
show_tab() {
  pane_run "$@"
  wait_for_text "a" 10 || fail "$*: folio did not show the text"
  sleep 0.2
  local row
  row=$(pane_row 1)
  pane_keys Escape
  pane_wait_exit 10
  printf '%s' "$row"
}
[[ $(show_tab env FOLIO=--tabs=0 ./folio tab.txt) == "a○b"* ]] || fail "FOLIO=--tabs=0 shows no ring"
[[ $(show_tab ./folio tab.txt) == "a       b"* ]] || fail "a tab without defaults is not blanks"
printf '[folio]\n--tabs=0\n' >.config/folio/config
[[ $(show_tab ./folio tab.txt) == "a○b"* ]] || fail "--tabs=0 in the file shows no ring"
[[ $(show_tab ./folio --tabs=8 tab.txt) == "a       b"* ]] || fail "the command line does not win"

# FOLIO=--wrap=40: a line of 30 words of 5 letters shows as rows of at most
# 40 characters, cut at blanks; without it, as one line cut by the window.
: >.config/folio/config
for ((n = 1; n <= 30; n++)); do printf 'word%d ' $((n % 10)); done >long.txt
printf '\r\nend\r\n' >>long.txt
row=$(show_tab env FOLIO=--wrap=40 ./folio long.txt)
[[ ${row%% *( )} == "word1 word2 word3 word4 word5 word6" ]] ||
  fail "FOLIO=--wrap=40 does not wrap the long line: $row"
[[ $(show_tab ./folio long.txt) == "word1 word2 word3 word4 word5 word6 word7 word8 word9 word0 word1 word2 word3 wo" ]] ||
  fail "without FOLIO the long line is not shown whole to the window's edge"
finish
