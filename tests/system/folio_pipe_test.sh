#!/usr/bin/env bash
# folio on standard input in a real terminal under tmux: a long pipe shows
# its first page at once, G its last, q ends with the terminal restored, no
# closing notice and the temporary copy gone; PAGER=folio git log and man
# -P folio show plain text; a pipe that is still being written to keeps the
# keys alive while its text arrives; the copy is private, has no name in the
# temporary folder while folio reads it, and is gone also when a signal ends
# folio; no index file is ever written. A pipe named on the command line (a
# process substitution, a FIFO) is read the same way, and an input that
# brings nothing ends folio quietly.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
# The copies go to a folder of the test, where nothing else is.
mkdir "$work/tmp"
copies() { find "$work/tmp" -mindepth 1 | wc -l; }
# No index file is written beside anything.
no_index_files() { [[ -z $(find "$work" -name '*.NDX') ]]; }
# folio left nothing on the terminal: no closing notice, and the shell's
# prompt on the row after the command line (which may take two rows).
no_closing_notice() {
  [[ -z $(pane_screen | grep -F -e 'thank you for reading' -e 'Come back to your book') &&
    $(pane_screen | sed '/^$/d' | tail -1) == '$' &&
    $(pane_screen | sed '/^$/d' | wc -l) -le 3 ]]
}

tmux_start 80 25

# copy_modes PID: the permissions of each file in the temporary folder
# that the process PID holds open although it has no name any more.
copy_modes() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    if [[ $(readlink "$fd") == "$(realpath "$work/tmp")/"*" (deleted)" ]]; then
      stat -L -c %a "$fd"
    fi
  done | sort -u
}

# ---- A long pipe: the first page at once, G the last page, q ends.
pane_run_pid sh -c "printf 'line %s\n' \$(seq 1 2000) | TMPDIR=tmp ./folio"
expect_row_like "pipe: the first page" 1 '^line 1$' 10
check "pipe: the first page down to line 24" [ "$(pane_row 24)" == "line 24" ]
expect_row_like "pipe: the status line names the text" 25 '^↑ ↓ ← → .*\(standard input\) +1 *$'
check "pipe: the copy has no name while folio runs" [ "$(copies)" == 0 ]
pane_pid
folio_pid=$(ps -o pid=,comm= --ppid "$pid" | awk '$2 == "folio" { print $1 }')
check "pipe: the copy is private" [ "$(copy_modes "$folio_pid")" == 600 ]
pane_keys G
expect_row_like "pipe: G shows the last page" 1 '^line 1993$'
expect_row_like "pipe: G shows the last line" 8 '^line 2000$'
expect_row_like "pipe: page 84" 25 ' 84 *$'
pane_keys h
expect_row_like "pipe: the help names the text" 19 '^ Text +\(standard input\)$'
expect_row_like "pipe: and its lines" 21 '^ Lines +2,000$'
expect_row_like "pipe: and no index file" 23 '^ Index file +none$'
# Keys go one at a time, each once the screen shows the one before. The
# bookmark blinks; it stays for the session.
pane_keys x
expect_row_like "pipe: back from the help" 1 '^line 1993$'
pane_keys m
for blink in 1 2; do
  wait_for_row 25 '\(standard input\)$' 5 || fail "pipe: M: the page number did not blink off ($blink)"
  expect_row_like "pipe: M: the page number back ($blink)" 25 ' 84$'
done
# A key typed while the page number blinks is kept, and taken once the
# blink is over.
pane_keys q
pane_wait_exit 10
check "pipe: q ends with exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "pipe"
# A pipe's text was read for a moment: the terminal is given back without
# the closing notice, only the shell's prompt below the command.
check "pipe: no closing notice" no_closing_notice
check "pipe: the copy is gone" [ "$(copies)" == 0 ]
check "pipe: no index file" no_index_files

# ---- PAGER=folio git log, on a small repository made here: git colours
# what it gives a pager, and folio shows it plain.
if command -v git >/dev/null; then
  repository=$work/repository
  git init -q "$repository"
  for n in 1 2 3; do
    echo "$n" >"$repository/file$n"
    git -C "$repository" add "file$n"
    git -C "$repository" -c user.name=Tester -c user.email=tester@example.com \
      commit -q -m "Commit number $n"
  done
  pane_run_keep sh -c "cd repository && PAGER=../folio TMPDIR=../tmp git -c color.ui=always log"
  expect_row_like "git log: the newest commit first" 1 '^commit [0-9a-f]{40} \(HEAD -> [a-z]+\)$' 10
  check "git log: its author" [ "$(pane_row 2)" == "Author: Tester <tester@example.com>" ]
  check "git log: its message" [ "$(pane_row 5)" == "    Commit number 3" ]
  check "git log: the oldest commit last" [ "$(pane_row 17)" == "    Commit number 1" ]
  check "git log: no colour sequence left" [ -z "$(pane_screen | grep -F '←[')" ]
  check "git log: no colour on the screen" [ "$(pane_cells 1 | head -1)" == "c 7 4 " ]
  pane_keys q
  pane_wait_exit 10
  check "git log: q ends" [ "$exit_code" == 0 ]
  modes_unchanged "git log"
  check "git log: the copy is gone" [ "$(copies)" == 0 ]
else
  echo "SKIP (git log): git is not installed (tests/run installs it)"
fi

# ---- man -P folio: the bold and underlined words of a man page, plain.
if command -v man >/dev/null; then
  pane_run_keep sh -c "TMPDIR=tmp MANWIDTH=80 man -P ./folio -l '$SOURCE_DIR/man/folio.1'"
  expect_row_like "man: the header" 1 '^FOLIO\(1\) +User Commands +FOLIO\(1\)$' 10
  check "man: NAME, plain" [ "$(pane_row 3)" == "NAME" ]
  check "man: no backspace glyph left" [ -z "$(pane_screen | grep -F '◘')" ]
  check "man: no colour sequence left" [ -z "$(pane_screen | grep -F '←[')" ]
  pane_keys q
  pane_wait_exit 10
  check "man: q ends" [ "$exit_code" == 0 ]
  check "man: the copy is gone" [ "$(copies)" == 0 ]
  if man -w ls >/dev/null 2>&1; then
    pane_run_keep sh -c "TMPDIR=tmp MANWIDTH=80 man -P ./folio ls"
    expect_row_like "man ls: the header" 1 '^LS\(1\) ' 10
    check "man ls: NAME, plain" [ "$(pane_row 3)" == "NAME" ]
    check "man ls: no backspace glyph left" [ -z "$(pane_screen | grep -F '◘')" ]
    pane_keys q
    pane_wait_exit 10
    check "man ls: the copy is gone" [ "$(copies)" == 0 ]
  fi
else
  echo "SKIP (man): man is not installed (tests/run installs man-db)"
fi

# ---- A pipe still being written to: the first page shows while the rest
# has not come; the keys work meanwhile, and what arrives shows.
mkfifo "$work/pipe"
pane_run_pid sh -c 'TMPDIR=tmp exec ./folio <pipe'
exec 3>"$work/pipe"
for ((n = 1; n <= 30; n++)); do printf 'early %s\n' "$n" >&3; done
pane_pid
expect_row_like "a slow pipe: the first page" 1 '^early 1$' 10
pane_keys PageDown
expect_row_like "a slow pipe: the keys work" 1 '^early 25$'
expect_row_like "a slow pipe: the rest of what came" 6 '^early 30$'
for ((n = 31; n <= 300; n++)); do printf 'later %s\n' "$n" >&3; done
expect_row_like "a slow pipe: what arrives shows" 7 '^later 31$'
pane_keys G
expect_row_like "a slow pipe: G goes to the last page so far" 1 '^later 289$'
pane_keys h
expect_row_like "a slow pipe: the help tells the lines so far" 21 '^ Lines +300 so far, more arriving$'
pane_keys x
expect_row_like "a slow pipe: back from the help" 1 '^later 289$'
# A signal ends folio: the terminal comes back, and the copy goes.
kill -TERM "$pid"
pane_wait_exit 10
modes_unchanged "a slow pipe, ended by SIGTERM"
check "a slow pipe: the copy is gone after SIGTERM" [ "$(copies)" == 0 ]
exec 3>&-

# SIGKILL runs no handler, and no copy is left all the same: the copy has
# had no name since folio opened it. The kill comes while the pipe is
# still open, with hundreds of lines copied.
pane_run_pid sh -c 'TMPDIR=tmp exec ./folio <pipe'
exec 3>"$work/pipe"
for ((n = 1; n <= 500; n++)); do printf 'killed %s\n' "$n" >&3; done
pane_pid
expect_row_like "a slow pipe, SIGKILL: the first page" 1 '^killed 1$' 10
check "a slow pipe, SIGKILL: folio holds its private copy" [ "$(copy_modes "$pid")" == 600 ]
kill -KILL "$pid"
pane_wait_exit 10
check "a slow pipe, SIGKILL: folio died of it" [ "$exit_code" == 137 ]
check "a slow pipe: no copy is left after SIGKILL" [ "$(copies)" == 0 ]
exec 3>&-
# A program killed so cannot give its terminal back: the rest runs in a
# fresh one.
tmux_start 80 25

# ---- An input that never ends (yes) is read only some way past the page
# shown: nothing more comes in while the reader waits, far from the
# 176,400 lines a table holds, and more does as the reader moves towards
# the end (G, the last page so far).
# help_lines: the lines the help screen tells, its digits only; the help
# is left again.
help_lines() {
  pane_keys h
  wait_for_row 21 '^ Lines ' 5 || fail "endless: no help screen"
  local row
  row=$(pane_row 21)
  pane_keys x
  wait_for_row 25 '\(standard input\)' 5 || fail "endless: not back from the help"
  row=${row#*Lines}
  row=${row%%so far*}
  echo "${row//[^0-9]/}"
}
pane_run_keep sh -c 'yes | TMPDIR=tmp ./folio'
expect_row_like "endless: the first page" 1 '^y$' 10
check "endless: more arriving" wait_for_row 25 '\(standard input\)' 5
pane_keys h
expect_row_like "endless: the help tells the lines so far" 21 '^ Lines +[0-9,]+ so far, more arriving$'
pane_keys x
wait_for_row 25 '\(standard input\)' 5
# The table catches up with the copy as the help is left.
help_lines >/dev/null
before=$(help_lines)
sleep 1
after=$(help_lines)
check "endless: nothing more is read while the reader waits ($before, then $after)" [ "$before" == "$after" ]
check "endless: far from the most lines of a table ($before)" [ "${before:-176400}" -lt 176400 ]
pane_keys G
wait_for_row 25 '\(standard input\) +[0-9]{3,}$' 5 || fail "endless: G, row 25 is '$(pane_row 25)'"
help_lines >/dev/null
moved=$(help_lines)
check "endless: read on as the reader moves ($before, then $moved)" [ "${moved:-0}" -gt "${before:-0}" ]
pane_keys q
pane_wait_exit 10
check "endless: q ends" [ "$exit_code" == 0 ]
check "endless: the copy is gone" [ "$(copies)" == 0 ]

# ---- The end of a pipe that was still open when folio started.
pane_run_keep sh -c 'TMPDIR=tmp ./folio <pipe'
exec 3>"$work/pipe"
printf 'only %s\n' 1 2 3 >&3
expect_row_like "a short pipe: the lines" 3 '^only 3$' 10
exec 3>&-
pane_keys h
expect_row_like "a short pipe: ended, the help tells all its lines" 21 '^ Lines +3$'
pane_keys x
expect_row_like "a short pipe: back from the help" 3 '^only 3$'
pane_keys q
pane_wait_exit 10
check "a short pipe: exit code 0" [ "$exit_code" == 0 ]
check "a short pipe: the copy is gone" [ "$(copies)" == 0 ]
# ---- A process substitution: the pipe it names is read as standard
# input is; standard input stays the terminal.
pane_run_keep bash -c "TMPDIR=tmp ./folio <(printf 'sub %s\\n' \$(seq 1 50))"
expect_row_like "<(...): the first page" 1 '^sub 1$' 10
check "<(...): down to line 24" [ "$(pane_row 24)" == "sub 24" ]
expect_row_like "<(...): the status line names the pipe" 25 '^↑ ↓ ← → .*q=End  /dev/fd/[0-9]+ +1 *$'
pane_keys G
expect_row_like "<(...): G shows the last page" 1 '^sub 49$'
pane_keys h
expect_row_like "<(...): the help names the pipe" 19 '^ Text +/dev/fd/[0-9]+$'
expect_row_like "<(...): and no index file" 23 '^ Index file +none$'
pane_keys x q
pane_wait_exit 10
check "<(...): q ends with exit code 0" [ "$exit_code" == 0 ]
modes_unchanged "<(...)"
check "<(...): no closing notice" no_closing_notice
check "<(...): the copy is gone" [ "$(copies)" == 0 ]

# ---- A FIFO named on the command line: folio waits for its writer, as
# any reader of a FIFO does, and reads what comes.
pane_run_keep sh -c 'TMPDIR=tmp ./folio pipe'
sleep 0.3
exec 3>"$work/pipe"
printf 'fifo %s\n' 1 2 3 >&3
expect_row_like "a FIFO: its lines" 3 '^fifo 3$' 10
expect_row_like "a FIFO: the status line names it" 25 '^↑ ↓ ← → .*q=End  pipe +1 *$'
exec 3>&-
pane_keys q
pane_wait_exit 10
check "a FIFO: exit code 0" [ "$exit_code" == 0 ]
check "a FIFO: no closing notice" no_closing_notice
check "a FIFO: the copy is gone" [ "$(copies)" == 0 ]

# ---- An input that brings nothing (git log --author=nobody | folio):
# folio ends at once with exit code 0, and the terminal shows nothing of
# it; the same for standard input that is an empty file, and for an empty
# process substitution.
: >"$work/nothing.txt"
for command in "printf '' | ./folio" "./folio <nothing.txt" "./folio - <nothing.txt" \
  "bash -c './folio <(true)'"; do
  pane_run_keep sh -c "TMPDIR=tmp $command 2>quiet.err"
  pane_wait_exit 10 || continue
  check "nothing to read ($command): exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "nothing to read ($command)"
  check "nothing to read ($command): nothing on the terminal" no_closing_notice
  check "nothing to read ($command): nothing on standard error" [ ! -s "$work/quiet.err" ]
  check "nothing to read ($command): no copy left" [ "$(copies)" == 0 ]
done

check "no index file anywhere" no_index_files

finish
