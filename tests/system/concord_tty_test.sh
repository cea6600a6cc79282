#!/usr/bin/env bash
# Concord in a real terminal under tmux: words typed at the keyboard with
# their page lists on the screen, the closing notice, typed words with the
# output redirected, a word list run while a terminal is there, and the
# error exits as a user sees them, on the screen and in a redirected output.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
fixtures="$SOURCE_DIR/tests/system/fixtures/concord"
# shellcheck source=tmux_lib.sh
source "$SOURCE_DIR/tests/system/tmux_lib.sh"
tmux_setup

cp "$fixtures/text.txt" "$work/text.txt"
: >"$work/empty.txt"
readonly prompt="Enter word to index, type END to Quit ?"

# expect_row NAME N TEXT: row N is exactly the text (capture-pane drops the
# blanks at the end of a row).
expect_row() {
  local got
  got=$(pane_row "$2")
  [[ $got == "$3" ]] || fail "$1: row $2 is \"$got\", expected \"$3\""
}
# wait_row NAME N TEXT: waits up to 10 s for row N to be exactly the text.
wait_row() {
  local i
  for ((i = 0; i < 200; i++)); do
    [[ $(pane_row "$2") == "$3" ]] && return 0
    sleep 0.05
  done
  expect_row "$@"
}
# expect_exit NAME CODE: waits for the command in the pane to end.
expect_exit() {
  pane_wait_exit 20 || return
  [[ $exit_code == "$2" ]] || fail "$1: exit code $exit_code, expected $2"
  modes_unchanged "$1"
}
# expect_bytes NAME EXPECTED ACTUAL
expect_bytes() {
  cmp -s "$2" "$3" || fail "$1: $(basename "$3") differs: $(od -An -c "$3" | tr -s ' \n' ' ' | head -c 200)"
}

tmux_start 80 25

# ---- Words typed at the keyboard ----

pane_run "$CONCORD_BIN" text.txt
expect_text "interactive" "$prompt"
expect_row "first prompt" 1 "$prompt"
pane_type apple
expect_text "first word" "apple, 2, 15"
expect_row "first word" 2 "apple, 2, 15"
expect_row "prompt again" 1 "$prompt"
# Keys typed while a word is searched are kept for the next one.
pane_type quince
pane_type "  red fox"
expect_text "typed ahead" "  red fox, 4, 8"
expect_row "second word" 3 "quince, 10, 11"
expect_row "third word" 4 "  red fox, 4, 8"
# Control keys are neither shown nor kept; the word still counts.
pane_keys -l pl
pane_keys Tab Left BSpace Escape
sleep 0.2
pane_keys -l um
pane_keys Enter
expect_text "control keys" "plum, 3, 22"
expect_row "control keys" 5 "plum, 3, 22"
# Twenty-six more words, found nowhere: the lines reach row 25 and the
# screen scrolls, while the prompt is written again on row 1.
for n in $(seq -w 1 26); do pane_type "x$n"; done
wait_row "scrolled" 24 "x26"
expect_row "scrolled" 25 ""
expect_row "scrolled" 2 "x04"
expect_row "scrolled" 1 "$prompt"
pane_type "end"
expect_exit "interactive" 0
expect_text "closing notice" "Concord"
# The page lists stay in the terminal, every one of them (the first in the
# pane's history), as the console output stayed on the PC's screen; the
# closing notice follows them, two rows below the END that ended the run.
history=$(tmx capture-pane -p -S - -t test 2>/dev/null)
for line in "apple, 2, 15" "quince, 10, 11" "  red fox, 4, 8" "plum, 3, 22" x01 x26; do
  grep -qxF -e "$line" <<<"$history" || fail "results that stay: \"$line\" is not in the terminal"
done
notice=$(grep -n "^Concord " <<<"$history" | cut -d: -f1)
if [[ -z $notice ]] || [[ $(sed -n "$((notice - 3))p" <<<"$history") != "end" ]]; then
  fail "results that stay: the closing notice does not follow the lists"
fi
if pane_screen | grep -qF -e "$prompt"; then
  fail "closing screen: the prompt is still on the screen"
fi

# ---- Typed words, standard output redirected ----

pane_run sh -c "'$CONCORD_BIN' text.txt >typed.out"
expect_text "typed, redirected" "$prompt"
pane_keys -l apple
sleep 0.3
# The echo goes to the file, so nothing shows under the prompt.
[[ -z $(pane_row 2) ]] || fail "typed, redirected: row 2 shows \"$(pane_row 2)\""
pane_keys Enter
pane_type Pear
pane_type END
expect_exit "typed, redirected" 0
printf '\r\napple, 2, 15\r\nPear\r\nEND' >"$work/typed.expected"
expect_bytes "typed, redirected" "$work/typed.expected" "$work/typed.out"

# ---- Typed words with --plain: the word shows in its field on row 1 as it
# is typed, the output gets one line a word and no echo ----

pane_run sh -c "'$CONCORD_BIN' --plain --ranges text.txt >plain.out"
expect_text "typed, plain" "$prompt"
pane_keys -l quince
wait_row "typed, plain: the word in its field" 1 "$prompt quince"
[[ -z $(pane_row 2) ]] || fail "typed, plain: row 2 shows \"$(pane_row 2)\""
pane_keys Enter
pane_type "  Pear "
pane_type END
expect_exit "typed, plain" 0
printf 'quince: 10-11\nPear:\n' >"$work/plain.expected"
expect_bytes "typed, plain" "$work/plain.expected" "$work/plain.out"

# ---- A word list while there is a terminal ----

cp "$fixtures/worked.in" "$fixtures/no_end.in" "$work/"
pane_run sh -c "'$CONCORD_BIN' text.txt <worked.in >worked.out"
expect_exit "word list" 0
expect_bytes "word list" "$fixtures/worked.out" "$work/worked.out"
pane_run sh -c "'$CONCORD_BIN' text.txt <no_end.in >no_end.out"
expect_exit "word list without END" 0
expect_bytes "word list without END" "$fixtures/no_end.out" "$work/no_end.out"

# ---- The error exits on the screen ----

pane_run "$CONCORD_BIN"
expect_exit "no argument" 1
# The usage text from row 1, on a cleared screen.
row=1
while IFS= read -r line; do
  expect_row "usage text" "$row" "${line%$'\r'}"
  row=$((row + 1))
done <"$fixtures/usage.out"

pane_run "$CONCORD_BIN" missing.txt
expect_exit "missing file" 1
expect_text "missing file" "ERROR! File not found."
# The message that names the file and the cause follows on standard error.
expect_row "missing file" 2 "concord: missing.txt: No such file or directory"
pane_run "$CONCORD_BIN" empty.txt
expect_exit "empty file" 1
expect_text "empty file" "ERROR! Empty file."
expect_row "empty file" 2 "concord: empty.txt: Empty file"

# ---- The error exits with standard output redirected ----

# Nothing of them in the redirected output; standard error, here the
# terminal, gets the usage lines or the named message with LF line ends.
pane_run sh -c "'$CONCORD_BIN' >usage.out 2>usage.err"
expect_exit "no argument, redirected" 1
[[ ! -s $work/usage.out ]] || fail "no argument, redirected: standard output holds $(head -c 100 "$work/usage.out")"
expect_bytes "no argument, redirected" <(tr -d '\r' <"$fixtures/usage.out") "$work/usage.err"
pane_run sh -c "'$CONCORD_BIN' missing.txt >not_found.out"
expect_exit "missing file, redirected" 1
[[ ! -s $work/not_found.out ]] || fail "missing file, redirected: standard output is not empty"
expect_row "missing file, redirected" 1 "concord: missing.txt: No such file or directory"
pane_run sh -c "'$CONCORD_BIN' empty.txt >empty_file.out"
expect_exit "empty file, redirected" 1
[[ ! -s $work/empty_file.out ]] || fail "empty file, redirected: standard output is not empty"
expect_row "empty file, redirected" 1 "concord: empty.txt: Empty file"

finish
