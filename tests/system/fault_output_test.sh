#!/usr/bin/env bash
# concord's output cannot be written: a full disk behind ">" (/dev/full),
# or a pipe whose reader has gone (head -1). The run ends at once, never
# as a success: on a full disk with "concord: write error: No space left
# on device" on standard error and exit code 1; after a closed pipe
# quietly, by SIGPIPE as the commands of a pipeline end, or with exit code
# 1 when it was started with SIGPIPE ignored. Word lists from a file and
# from an endless pipe alike, and in a terminal the terminal is left as it
# was. Started with standard input or output closed, concord never takes
# its text for either. --help and --version to a full disk fail as well.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup

# A book of 1,700 lines, and word lists: many words in a file, and an
# endless stream of words from yes.
for ((n = 1; n <= 1700; n++)); do printf 'Line %04d of the book.\r\n' "$n"; done >"$work/book.txt"
for ((n = 1; n <= 5000; n++)); do printf 'line\r\n'; done >"$work/many.in"
printf 'END\r\n' >>"$work/many.in"
full_message="concord: write error: No space left on device"

# outcome NAME EXPECTED_CODE EXPECTED_ERROR CODE ERRORFILE: checks the exit
# code and what standard error holds (exactly the line, or nothing).
outcome() {
  local name=$1 expected=$2 message=$3 code=$4 errors=$5
  check "$name: exit code $expected (got $code)" [ "$code" == "$expected" ]
  if [[ -n $message ]]; then
    check "$name: the message on standard error ('$(head -c 200 "$errors")')" \
      [ "$(cat "$errors")" == "$message" ]
  else
    check "$name: nothing on standard error ('$(head -c 200 "$errors")')" [ ! -s "$errors" ]
  fi
}

# The cases: how the words come, where the output goes, whether SIGPIPE is
# ignored by the shell that starts concord, and what must come of it.
# 141 is 128 + SIGPIPE. A run that does not end within 20 s is killed by
# timeout, and its code 124 fails the case.
cases=(
  "file|full|default|1|$full_message"
  "endless|full|default|1|$full_message"
  "file|closed pipe|default|141|"
  "endless|closed pipe|default|141|"
  "file|closed pipe|ignored|1|"
  "endless|closed pipe|ignored|1|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r words output pipe expected message <<<"$case"
  name="words from $words, output to $output, SIGPIPE $pipe"
  if [[ $words == file ]]; then input="<many.in"; else input="< <(yes line 2>/dev/null)"; fi
  if [[ $output == full ]]; then
    sink=">/dev/full"
  else
    sink="| head -c 10 >/dev/null"
  fi
  trap_line=
  [[ $pipe == ignored ]] && trap_line="trap '' PIPE;"
  (
    cd "$work" || exit
    bash -c "$trap_line timeout 20 setsid -w \"\$CONCORD_BIN\" book.txt $input 2>errors $sink; exit \${PIPESTATUS[0]}"
  )
  code=$?
  outcome "$name" "$expected" "$message" "$code" "$work/errors"
done

# --- What both programs write before they look at a text: --help and
# --version to a full disk fail the same way.
for program in "$CONCORD_BIN" "${FOLIO_BIN:-}"; do
  [[ -n $program ]] || continue
  command=$(basename "$program")
  for option in --help --version; do
    (cd "$work" && timeout 20 "$program" "$option" >/dev/full 2>errors)
    outcome "$command $option to a full disk" 1 "$command: write error: No space left on device" \
      $? "$work/errors"
  done
done

# --- Started without standard input or output (closed by the shell): the
# text is never taken for either. Without input there are no words; without
# output the first write fails.
(cd "$work" && timeout 20 setsid -w "$CONCORD_BIN" book.txt <&- >closed.out 2>errors)
outcome "standard input closed" 0 "" $? "$work/errors"
check "standard input closed: only the first line end" [ "$(od -An -c "$work/closed.out" | tr -d ' ')" == '\r\n' ]
(cd "$work" && timeout 20 setsid -w "$CONCORD_BIN" book.txt <many.in >&- 2>errors)
outcome "standard output closed" 1 "concord: write error: Bad file descriptor" $? "$work/errors"

# --- In a terminal: concord shows its screen there while its output goes
# into a pipe that closes. It ends as the pipe closes, and leaves the
# terminal in the modes it had.
tmux_start 80 25
printf '%s\n' "$CONCORD_BIN" >"$work/concord.path"
cat >"$work/pipeline.sh" <<'EOF'
"$(cat concord.path)" book.txt <many.in 2>errors | head -c 10 >head.out
echo "${PIPESTATUS[0]}" >concord.code
EOF
pane_run_keep bash pipeline.sh
pane_wait_exit 30
check "terminal: concord ended by SIGPIPE" [ "$(cat "$work/concord.code" 2>/dev/null)" == 141 ]
check "terminal: nothing on standard error" [ ! -s "$work/errors" ]
check "terminal: head got the start of the output" [ "$(wc -c <"$work/head.out")" == 10 ]
modes_unchanged "terminal"
# The screen it had is left readable, as at every end, and the shell's
# prompt follows it.
check "terminal: the shell's prompt follows" [ "$(after_command | grep -v '^$' | tail -1)" == '$' ]

finish
