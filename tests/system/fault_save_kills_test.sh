#!/usr/bin/env bash
# folio killed while it saves its index file, many times: at random
# moments, with the signals that end it (SIGTERM, SIGINT, SIGHUP) and with
# SIGKILL, which no handler sees; then, under strace, with SIGKILL at each
# step of a save. After every kill the index file is the earlier one or
# the new one, whole, and nothing is left beside it, but for a save's
# temporary file after a SIGKILL while that file has a name (between its
# link and its rename over the earlier index, or, where a file without a
# name cannot be linked, from its making on): the next save in the folder
# removes it. A save held at that moment keeps its file, locked, against
# the cleanup of another save.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 1,700 lines, 8 blocks: the save offer names 46 bytes.
for ((n = 1; n <= 1700; n++)); do printf 'Line %04d of the book.\r\n' "$n"; done >"$work/book.txt"
offer="Save Index to disk for faster future loading (Y/N - only 46 bytes) ?"
# An earlier index file of another text: read, found invalid, replaced.
printf 'an index file of an earlier text, 46 bytes..\r\n' >"$work/stale.NDX"
temporary_name='^\.folio-index-[A-Za-z0-9]{12}\.tmp$'
known='^(folio|book2?\.(txt|NDX)|(stale|saved)\.NDX|fifo|run\.sh|pid\.sh|pid|exit|modes\.(before|after)|(tmux-[0-9]+|second)\.socket|bell|strace\.log|\.local)$'
# others: what the work folder holds besides what the test put there.
others() { ls -A "$work" | grep -Ev "$known"; }

# saved_whole NAME: folio book.txt, its offer answered y, ended with Esc.
saved_whole() {
  pane_run_keep ./folio book.txt
  expect_text "$1: the save offer" "$offer" || return
  pane_keys y
  expect_row_like "$1: the first page" 1 '^Line 0001 of the book\.' || return
  pane_keys Escape
  pane_wait_exit || return
  check "$1: exit code 0" [ "$exit_code" == 0 ]
}

# index_as_expected NAME: the index file is the earlier one or the new
# one; which tells which.
index_as_expected() {
  which=
  if cmp -s "$work/stale.NDX" "$work/book.NDX"; then
    which=earlier
  elif cmp -s "$work/saved.NDX" "$work/book.NDX"; then
    which=new
  else
    fail "$1: the index file is neither the earlier one nor the new one"
    od -A d -t x1 "$work/book.NDX" | sed 's/^/  | /'
  fi
}

# leftovers_ours NAME LEFT: every file in LEFT has a save's temporary name
# and is the new index file whole.
leftovers_ours() {
  local file
  for file in $2; do
    check "$1: $file has a save's temporary name" matches "$file" "$temporary_name"
    check "$1: $file is the new index file whole" cmp -s "$work/saved.NDX" "$work/$file"
  done
}

tmux_start 80 25

# The index file that a save not cut short writes.
rm -f "$work/book.NDX"
saved_whole "a whole save"
cp "$work/book.NDX" "$work/saved.NDX"
check "a whole save: 46 bytes" [ "$(stat -c %s "$work/saved.NDX")" == 46 ]

# --- Kills at random moments: the y is sent by a tmux client started in
# the background, and the signal follows after a pause of up to 10 ms,
# about as long as starting the client and the save take together, so
# that some kills come before the save, some in it and some after it. A
# pause of bash's read on a FIFO opened both ways costs no process.
mkfifo "$work/fifo"
rounds=${SAVE_KILL_ROUNDS:-120}
signals=(TERM INT HUP KILL)
declare -A outcome=([earlier]=0 [new]=0)
killed_left=0
for ((round = 1; round <= rounds; round++)); do
  signal=${signals[round % ${#signals[@]}]}
  delay=$(printf '0.%04d' $((RANDOM % 100)))
  name="kill $round, SIG$signal ${delay}s after y"
  cp "$work/stale.NDX" "$work/book.NDX"
  # What earlier SIGKILLs left: a save killed before its cleanup ran may
  # leave those as they are, but adds nothing to them.
  before=$(others)
  pane_run_pid ./folio book.txt
  pane_pid || continue
  if ! expect_text "$name: the save offer" "$offer"; then
    kill -s KILL "$pid"
    tmux_start 80 25
    continue
  fi
  pane_keys y &
  keys=$!
  read -r -t "$delay" <>"$work/fifo"
  kill -s "$signal" "$pid"
  wait "$keys"
  if ! pane_wait_exit; then
    tmux_start 80 25
    continue
  fi
  check "$name: died of SIG$signal" [ "$exit_code" == $((128 + $(kill -l "$signal"))) ]
  index_as_expected "$name"
  [[ -n $which ]] && outcome[$which]=$((outcome[$which] + 1))
  left=$(others)
  if [[ $signal == KILL ]]; then
    if [[ -n $left ]]; then
      killed_left=$((killed_left + 1))
      leftovers_ours "$name" "$left"
    fi
  else
    modes_unchanged "$name"
    added=$(comm -13 <(sort <<<"$before") <(sort <<<"$left") | grep -v '^$' || true)
    check "$name: nothing is left (found: ${added//$'\n'/ })" [ -z "$added" ]
  fi
  # Each kill in a fresh terminal: a program killed with SIGKILL cannot
  # give its terminal back, and a y that came after the signal would wait
  # on the shell's line.
  tmux_start 80 25
done
echo "$rounds kills: the earlier index after ${outcome[earlier]}, the new one after ${outcome[new]};" \
  "SIGKILL left a temporary file $killed_left times"
# The next save removes whatever SIGKILL left.
cp "$work/stale.NDX" "$work/book.NDX"
saved_whole "the save after the kills"
check "the save after the kills: the new index" cmp -s "$work/saved.NDX" "$work/book.NDX"
left=$(others)
check "the save after the kills: nothing is left (found: ${left//$'\n'/ })" [ -z "$left" ]

# --- SIGKILL at each step of a save, under strace: at the entry of each
# call that the save makes and nothing before it makes. Of the unnamed way (a file without a name, linked under a temporary
# name and renamed over the earlier index): the cleanup's listing of the
# folder, the lock of the new file, its fsync, its link at the index
# file's name (which finds the earlier one there), its link at a
# temporary name, and the rename, where the temporary file stays behind.
# Of the named way, where the file without a name cannot be linked (as
# for a user without privileges where there is no /proc) and is written
# again under a temporary name: that file's lock, before which it is
# empty, its fsync and the rename, where it stays behind whole. The next
# save removes the whole one at once; the empty one once it is a minute
# old, as until then it may be a save that runs and has not taken its
# lock yet (the test dates it back).
steps=(
  "unnamed, listing|none|-e inject=getdents64:signal=KILL:when=1"
  "unnamed, lock|none|-e inject=flock:signal=KILL:when=1"
  "unnamed, fsync|none|-e inject=fsync:signal=KILL:when=1"
  "unnamed, link at the index name|none|-e inject=linkat:signal=KILL:when=1"
  "unnamed, link at a temporary name|none|-e inject=linkat:signal=KILL:when=2"
  "unnamed, rename|whole|-e inject=rename,renameat,renameat2:signal=KILL:when=1"
  "named, lock|empty|-e inject=linkat:error=ENOENT -e inject=flock:signal=KILL:when=2"
  "named, fsync|whole|-e inject=linkat:error=ENOENT -e inject=fsync:signal=KILL:when=2"
  "named, rename|whole|-e inject=linkat:error=ENOENT -e inject=rename,renameat,renameat2:signal=KILL:when=1"
)
if ! command -v strace >/dev/null; then
  echo "SKIP (each step): strace is missing, so no kill can be set at a step"
elif ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP (each step): strace may not trace here (no ptrace)"
else
  for step in "${steps[@]}"; do
    IFS='|' read -r where leaves options <<<"$step"
    name="SIGKILL at the $where"
    cp "$work/stale.NDX" "$work/book.NDX"
    rm -f "$work/strace.log"
    # shellcheck disable=SC2086
    pane_run_keep strace -f -qq -o "$work/strace.log" $options ./folio book.txt
    # A folio that is not killed there goes with its terminal.
    if ! expect_text "$name: the save offer" "$offer"; then
      tmux_start 80 25
      continue
    fi
    pane_keys y
    if ! pane_wait_exit; then
      tmux_start 80 25
      continue
    fi
    check "$name: died of it" [ "$exit_code" == 137 ]
    check "$name: killed there" grep -q 'killed by SIGKILL' "$work/strace.log"
    index_as_expected "$name"
    left=$(others)
    case $leaves in
      none) check "$name: nothing is left (found: ${left//$'\n'/ })" [ -z "$left" ] ;;
      whole) leftovers_ours "$name" "$left" ;;
      empty)
        check "$name: an empty file is left" matches "$left" "$temporary_name"
        check "$name: it is empty" [ ! -s "$work/$left" ]
        [[ -n $left ]] && touch -d '2 minutes ago' "$work/$left"
        ;;
    esac
    [[ $leaves != none ]] && check "$name: the file is left" [ -n "$left" ]
    tmux_start 80 25
    cp "$work/stale.NDX" "$work/book.NDX"
    saved_whole "$name, the next save"
    left=$(others)
    check "$name, the next save: nothing is left (found: ${left//$'\n'/ })" [ -z "$left" ]
  done

  # --- A save held between its link and its rename (strace holds the
  # rename for seconds) while a second folio, on a terminal of its own
  # (a second tmux server), saves the index of another book in the same
  # folder: the second save's
  # cleanup finds the first one's temporary file, whole and locked, and
  # leaves it, so the first save ends with its rename.
  name="a save held at its rename"
  cp "$work/book.txt" "$work/book2.txt"
  cp "$work/stale.NDX" "$work/book.NDX"
  rm -f "$work/book2.NDX" "$work/strace.log"
  # This folio ends as it should, with Esc: a build with the sanitizers
  # must not look for leaks, which LeakSanitizer cannot do under ptrace.
  pane_run_keep env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o "$work/strace.log" \
    -e inject=rename,renameat,renameat2:delay_enter=4000000 ./folio book.txt
  if expect_text "$name: the save offer" "$offer"; then
    pane_keys y
    held=
    for ((i = 0; i < 100; i++)); do
      held=$(others | grep -E "$temporary_name" | head -1)
      [[ -n $held ]] && break
      sleep 0.02
    done
    check "$name: its temporary file" [ -n "$held" ]
    if [[ -n $held ]]; then
      check "$name: the temporary file is locked" \
        sh -c '! flock -n -s "$1" true' sh "$work/$held"
    fi
    second() { tmux -u -S "$work/second.socket" "$@"; }
    second -f /dev/null new-session -d -s second -x 80 -y 25 -c "$work" \
      env -i PATH="$PATH" HOME="$work" LANG=C.UTF-8 TERM=screen ./folio book2.txt
    for ((i = 0; i < 100; i++)); do
      second capture-pane -p -t second 2>/dev/null | grep -qF "$offer" && break
      sleep 0.05
    done
    second send-keys -t second y
    for ((i = 0; i < 100; i++)); do
      [[ -s $work/book2.NDX ]] && break
      sleep 0.05
    done
    check "$name: the second save is written" [ "$(stat -c %s "$work/book2.NDX" 2>/dev/null)" == 46 ]
    if [[ -n $held ]]; then
      check "$name: the second save leaves the first one's file" [ -e "$work/$held" ]
    fi
    second send-keys -t second Escape
    second kill-server 2>/dev/null
    for ((i = 0; i < 200; i++)); do
      cmp -s "$work/saved.NDX" "$work/book.NDX" && break
      sleep 0.05
    done
    check "$name: the first save ends with its rename" cmp -s "$work/saved.NDX" "$work/book.NDX"
    expect_row_like "$name: the first save shows the book" 1 '^Line 0001 of the book\.' 10
    pane_keys Escape
    pane_wait_exit
    check "$name: exit code 0" [ "${exit_code:-}" == 0 ]
    left=$(others)
    check "$name: nothing is left (found: ${left//$'\n'/ })" [ -z "$left" ]
  fi
fi

finish
