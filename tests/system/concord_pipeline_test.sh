#!/usr/bin/env bash
# Concord in a pipeline under tmux: with neither its words nor its output on
# the terminal it is a filter, so `concord book.txt < words | sort` leaves
# the terminal's screen as it was, with only sort's lines below the command
# (no prompt row, no cleared screen, no notice), and never opens /dev/tty at
# all (strace). A run of more than half a second shows a one-line progress
# report on standard error, the terminal here, redrawn in place and erased
# at the end; a short run shows none.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
source "$SOURCE_DIR/tests/system/tmux_lib.sh"
tmux_setup
cp "$SOURCE_DIR/tests/system/fixtures/concord/text.txt" "$work/book.txt"
ln -s "$CONCORD_BIN" "$work/concord"
printf 'quince\r\napple\r\nmango\r\nEND\r\n' >"$work/words"

tmux_start 80 25

# expect_screen NAME LINE...: the rows below the command line are exactly
# the lines, then the shell's prompt.
expect_screen() {
  local name=$1 screen expected
  shift
  screen=$(after_command)
  expected=$(printf '%s\n' "$@" '$')
  if [[ $screen != "$expected" ]]; then
    fail "$name: the screen below the command line is not as expected"
    sed 's/^/  | /' <<<"$screen"
  fi
}

# --- The default output, sorted: the CR LF lines through sort.
# The pipelines are scripts, so that each command line fits on one row.
printf '%s\n' './concord book.txt < words | sort | tr -d "\r"' >"$work/sorted.sh"
printf '%s\n' './concord --plain --ranges --words words book.txt | sort' >"$work/plain.sh"
# A build with the leak checker has it off under strace: it cannot run
# under ptrace.
printf '%s\n' 'ASAN_OPTIONS=detect_leaks=0 strace -f -o trace -e trace=open,openat ./concord book.txt < words | sort >/dev/null' \
  >"$work/traced.sh"
pane_run_keep sh sorted.sh
pane_wait_exit 20
check "sorted: exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "sorted"
expect_screen "sorted" "" "END" "apple, 2, 15" "mango, 7" "quince, 10, 11"
check "sorted: the command line is still on row 1" grep -qF "sorted.sh" <<<"$(pane_row 1)"

# --- The plain form, and the word list from a file with --words.
pane_run_keep sh plain.sh
pane_wait_exit 20
check "--plain: exit code 0" [ "$exit_code" == 0 ]
expect_screen "--plain" "apple: 2, 15" "mango: 7" "quince: 10-11"

# --- The terminal is never opened: no /dev/tty in the files it opens.
if command -v strace >/dev/null; then
  pane_run_keep sh traced.sh
  pane_wait_exit 20
  check "strace: exit code 0" [ "$exit_code" == 0 ]
  check "strace: the trace was written" [ -s "$work/trace" ]
  if grep -q '/dev/tty' "$work/trace"; then
    fail "concord opened the terminal: $(grep '/dev/tty' "$work/trace" | head -2)"
  fi
  expect_screen "strace"
else
  echo "note: strace is missing, so the files concord opens are not traced"
fi

# --- Words that come slowly through a pipe: the run lasts longer than half
# a second, so the progress report shows on standard error while concord
# waits for the last word, and is gone at the end.
cat >"$work/slow.sh" <<'SCRIPT'
{ printf 'apple\n'; sleep 1; printf 'quince\n'; sleep 2; printf 'mango\n'; } |
  ./concord --plain book.txt | sort
SCRIPT
pane_run_keep sh slow.sh
if wait_for_text "concord: [" 6; then
  row=$(pane_screen | grep -F "concord: [" | head -1)
  check "progress: words done and percent (\"$row\")" matches "$row" '^concord: \[#+ *\] +[0-9]+%  [0-9]+ words?$'
else
  fail "progress: no progress line on standard error during a long run"
  pane_screen | sed 's/^/  | /'
fi
pane_wait_exit 20
check "progress: exit code 0" [ "$exit_code" == 0 ]
expect_screen "progress erased" "apple: 2, 15" "mango: 7" "quince: 10, 11"

# --- A short run: no progress line at all (its erasure would leave none
# either, so the output of concord alone is looked at).
pane_run_keep sh -c './concord --plain book.txt < words 2>err >/dev/null; cat err | od -c | head -2'
pane_wait_exit 20
check "short run: nothing on standard error" [ ! -s "$work/err" ]

finish
