#!/usr/bin/env bash
# folio killed by SIGTERM, SIGHUP and SIGINT while it shows a page, while
# it builds the page index of a long text, while it scans for a word, and
# while it writes the index file. Each time it dies of the signal with the
# terminal in the modes it had, back on the normal screen, and leaves no
# temporary file and no half-written index file behind: an earlier index
# file is unchanged, and the next start does not accept anything the kill
# left.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 1,700 lines, 8 blocks: the save offer names 46 bytes.
for ((n = 1; n <= 1700; n++)); do printf 'Line %04d of the book.\r\n' "$n"; done >"$work/book.txt"
offer="Save Index to disk for faster future loading (Y/N - only 46 bytes) ?"
signals=(TERM HUP INT)

# killed NAME SIGNAL: the program in the pane died of the signal, the
# modes are as before, and the screen is the shell's again.
killed() {
  local name=$1 signal=$2
  pane_wait_exit || return
  check "$name: died of SIG$signal" [ "$exit_code" == $((128 + $(kill -l "$signal"))) ]
  modes_unchanged "$name"
  check "$name: back on the normal screen" wait_for_gone "Line 0001" 2
}

# index_bytes LENGTH LASTPAGE OFFSET...: the bytes of an index file of a
# text of LENGTH bytes whose blocks 2 and on begin at the offsets (the
# last of them the text's end), with the bookmark at the start.
index_bytes() {
  local length=$1 last_page=$2
  shift 2
  little_endian $((-length & 0xFFFFFFFF)) 4
  little_endian 1 2
  little_endian 0 2
  little_endian 0 2
  little_endian $# 2
  little_endian "$last_page" 2
  local offset
  for offset; do little_endian "$offset" 4; done
}
# little_endian VALUE SIZE: the SIZE bytes of VALUE, lowest first.
little_endian() {
  local i
  for ((i = 0; i < $2; i++)); do
    printf "\\x$(printf %02x $((($1 >> (8 * i)) & 255)))"
  done
}

# no_leftovers NAME: the work folder holds what the test put there.
no_leftovers() {
  local extra
  extra=$(cd "$work" && ls -A | grep -v -x -E \
    'folio|book\.(txt|NDX)|stale\.NDX|leftover\.bytes|gap\.txt|run\.sh|pid\.sh|pid|exit|modes\.(before|after)|tmux-[0-9]+\.socket|bell|strace\.log|\.local')
  check "$name: no file is left behind (found: ${extra//$'\n'/ })" [ -z "$extra" ]
}

tmux_start 80 25

# --- While a page is shown: declined save offer, first page, signal.
for signal in "${signals[@]}"; do
  name="page shown, SIG$signal"
  pane_run_pid ./folio book.txt
  pane_pid || continue
  expect_text "$name: the save offer" "$offer" || continue
  pane_keys n
  expect_row_like "$name: the first page" 1 '^Line 0001 of the book\.' || continue
  kill -s "$signal" "$pid"
  killed "$name" "$signal"
  check "$name: no index file" [ ! -e "$work/book.NDX" ]
  no_leftovers "$name"
done
# Ctrl+C typed in the terminal reaches the program as SIGINT.
pane_run_keep ./folio book.txt
expect_text "Ctrl+C: the save offer" "$offer"
pane_keys n
expect_row_like "Ctrl+C: the first page" 1 '^Line 0001 of the book\.'
pane_keys C-c
killed "Ctrl+C" INT

# --- While it builds the page index, and while it scans. A text of 1.9
# GiB whose middle is a hole of a sparse file: 300 lines, a line of zero
# bytes across the hole, and one line with the treasure at the end.
# Reading the hole takes seconds, long enough to kill the program in the
# middle of it; a text of ordinary lines passes in milliseconds. Under 2
# GiB and of two blocks, an index file could hold its table, so start-up
# counts it whole before the first page.
for ((n = 1; n <= 300; n++)); do printf 'Line %04d before the gap.\r\n' "$n"; done >"$work/gap.txt"
if ! truncate -s 1900M "$work/gap.txt" 2>/dev/null; then
  echo "SKIP (building and scanning): the file system does not take a file of 1.9 GiB"
elif (($(stat -c %b "$work/gap.txt") * 512 > 64 * 1024 * 1024)); then
  rm -f "$work/gap.txt"
  echo "SKIP (building and scanning): the file system does not keep sparse files, and 1.9 GiB are not written for this"
else
  printf '\r\nThe treasure after the gap.\r\n' >>"$work/gap.txt"
  for signal in "${signals[@]}"; do
    name="building, SIG$signal"
    pane_run_pid ./folio gap.txt
    pane_pid || continue
    expect_text "$name: the pass runs" "Building Page Index, Please wait ..." || continue
    kill -s "$signal" "$pid"
    killed "$name" "$signal"
    check "$name: the message is gone" wait_for_gone "Building Page Index" 2
    no_leftovers "$name"

    name="scanning, SIG$signal"
    pane_run_pid ./folio gap.txt
    pane_pid || continue
    # A text of two blocks is never offered an index file.
    expect_row_like "$name: the first page" 1 '^Line 0001 before the gap\.' 30 || continue
    pane_keys S
    expect_row_like "$name: the scan prompt" 25 '^Scan For : *$' || continue
    word=treasure
    for ((i = 0; i < ${#word}; i++)); do
      pane_keys -l "${word:i:1}"
      wait_for_row 25 "^Scan For : ${word:0:i+1} *\$" || fail "$name: typing, row 25 is '$(pane_row 25)'"
    done
    pane_keys Enter
    expect_row_like "$name: the scan runs" 25 '^Scanning \. \. \.' || continue
    kill -s "$signal" "$pid"
    killed "$name" "$signal"
    no_leftovers "$name"

    # Concord with its words typed in the terminal: killed while it scans.
    name="concord scanning, SIG$signal"
    pane_run_pid "$CONCORD_BIN" gap.txt
    pane_pid || continue
    expect_row_like "$name: the prompt" 1 '^Enter word to index, type END to Quit \?' 30 || continue
    pane_type treasure
    expect_row_like "$name: the scan runs" 1 'Scanning \. \. \.' || continue
    kill -s "$signal" "$pid"
    pane_wait_exit || continue
    check "$name: died of SIG$signal" [ "$exit_code" == $((128 + $(kill -l "$signal"))) ]
    modes_unchanged "$name"
    check "$name: back on the normal screen" wait_for_gone "Enter word to index" 2
    no_leftovers "$name"
  done
  rm -f "$work/gap.txt"
fi

# --- While it writes the index file. The write takes microseconds, so
# strace holds the program at one of its steps for seconds, and the signal
# ends it there. An earlier index file of another text stands at the name;
# it must come through unchanged, and nothing may be left beside it.
#   unnamed, fsync: the new file is complete and has no name yet;
#   unnamed, link: it has just been linked under a temporary name, to be
#     renamed over the earlier file (each link is held: the first, to the
#     index file's own name, finds the earlier file there);
#   named, fsync: the new file cannot be linked into place (as for a user
#     without privileges where there is no /proc), so it is written again
#     under a temporary name; each fsync is held, the second is that file's.
# A held step ends before the signal is taken, so the step after it is
# where the signal ends the program.
printf 'an index file of an earlier text, 46 bytes..\r\n' >"$work/stale.NDX"
steps=(
  "unnamed, fsync|-e trace=fsync -e inject=fsync:delay_enter=4000000"
  "unnamed, link|-e trace=linkat -e inject=linkat:delay_exit=2000000"
  "named, fsync|-e trace=linkat,fsync -e inject=linkat:error=ENOENT -e inject=fsync:delay_exit=2000000"
)
work_real=$(realpath "$work")
if ! command -v strace >/dev/null; then
  echo "SKIP (writing the index): strace is missing, so the write cannot be held for the signal"
elif ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP (writing the index): strace may not trace here (no ptrace)"
else
  for step in "${steps[@]}"; do
    IFS='|' read -r way options <<<"$step"
    for signal in "${signals[@]}"; do
      name="writing the index ($way), SIG$signal"
      cp "$work/stale.NDX" "$work/book.NDX"
      rm -f "$work/strace.log"
      # shellcheck disable=SC2086
      pane_run_pid strace -f -qq -o "$work/strace.log" $options ./folio "$work/book.txt"
      pane_pid || continue
      expect_text "$name: the save offer" "$offer" || continue
      pane_keys y
      folio_pid=
      for ((i = 0; i < 100; i++)); do
        folio_pid=$(ps -o pid= --ppid "$pid" | tr -d ' ')
        [[ -n $folio_pid ]] && break
        sleep 0.02
      done
      if [[ -z $folio_pid ]]; then
        fail "$name: folio is not running under strace"
        continue
      fi
      # Where the new file of 46 bytes stands while the step is held.
      temporary= unnamed=
      for ((i = 0; i < 500; i++)); do
        temporary=$(cd "$work" && find . -maxdepth 1 -name '.folio-index-*.tmp' -size 46c | head -1)
        for fd in /proc/"$folio_pid"/fd/*; do
          if [[ $(readlink "$fd") == "$work_real/#"*" (deleted)" && $(stat -L -c %s "$fd") == 46 ]]; then
            unnamed=$fd
          fi
        done
        [[ -n $temporary || ($way == "unnamed, fsync" && -n $unnamed) ]] && break
        sleep 0.02
      done
      if [[ $way == "unnamed, fsync" ]]; then
        check "$name: the new file has no name" test -n "$unnamed" -a -z "$temporary"
      else
        check "$name: the new file has a temporary name" [ -n "$temporary" ]
      fi
      if [[ $way == named* ]]; then
        check "$name: the file without a name was not linked" grep -q 'linkat(.*INJECTED' "$work/strace.log"
      fi
      kill -s "$signal" "$folio_pid"
      pane_wait_exit || continue
      check "$name: died of SIG$signal" [ "$exit_code" == $((128 + $(kill -l "$signal"))) ]
      modes_unchanged "$name"
      check "$name: the earlier index file is unchanged" cmp -s "$work/stale.NDX" "$work/book.NDX"
      no_leftovers "$name"
    done
  done
  # The next start finds only the earlier file and rejects it again.
  pane_run_keep ./folio book.txt
  expect_text "after the kills: the earlier index is rejected" "Invalid Page Index File ..."
  expect_text "after the kills: the save offer" "$offer"
  pane_keys n
  expect_row_like "after the kills: the first page" 1 '^Line 0001 of the book\.'
  pane_keys Escape
  pane_wait_exit
  check "after the kills: exit code 0" [ "${exit_code:-}" == 0 ]

  # Temporary files that saves killed by SIGKILL left (no handler runs
  # then) are removed by a later save in the folder, and only those whose
  # bytes are an index file's: this version's at once, as no save that
  # runs holds them locked, and those of earlier versions (".ndx-" and six
  # letters or digits, a name a user may choose as well) once they are
  # older than a minute, since a younger one may belong to a save that
  # still runs. A user's own files of such names (.ndx-backup, .ndx-Notes1)
  # stay, however old. So it is for either way of saving: in the second run
  # the new file cannot be linked into place (as for a user without
  # privileges where there is no /proc), and is written under a temporary
  # name.
  # The index file of book.txt: 40,800 bytes, 8 blocks of 5,760 bytes but
  # the last, the bookmark at the start.
  index_bytes 40800 0 5760 11520 17280 23040 28800 34560 40320 40800 >"$work/leftover.bytes"
  for way in unnamed named; do
    name="leftovers ($way way)"
    rm -f "$work/book.NDX" "$work/strace.log"
    cp "$work/leftover.bytes" "$work/.folio-index-Killed000000.tmp"
    cp "$work/leftover.bytes" "$work/.ndx-Old123"
    cp "$work/leftover.bytes" "$work/.ndx-New123"
    printf 'the notes as they were on Monday\n' >"$work/.ndx-backup"
    printf 'Remember the thesis.\n' >"$work/.ndx-Notes1"
    touch -d '2 minutes ago' "$work/.ndx-Old123" "$work/.ndx-backup" "$work/.ndx-Notes1"
    touch -d '10 seconds ago' "$work/.ndx-New123"
    if [[ $way == unnamed ]]; then
      pane_run_keep ./folio "$work/book.txt"
    else
      pane_run_keep strace -f -qq -o "$work/strace.log" -e trace=linkat \
        -e inject=linkat:error=ENOENT ./folio "$work/book.txt"
    fi
    expect_text "$name: the save offer" "$offer" || continue
    pane_keys y
    expect_row_like "$name: the first page" 1 '^Line 0001 of the book\.' || continue
    pane_keys Escape
    pane_wait_exit || continue
    if [[ $way == named ]]; then
      check "$name: the file without a name was not linked" grep -q 'linkat(.*INJECTED' "$work/strace.log"
    fi
    check "$name: the index file is saved" [ "$(stat -c %s "$work/book.NDX")" == 46 ]
    check "$name: the leftover of this version is removed" [ ! -e "$work/.folio-index-Killed000000.tmp" ]
    check "$name: the old leftover of an earlier version is removed" [ ! -e "$work/.ndx-Old123" ]
    check "$name: the young one stays" [ -e "$work/.ndx-New123" ]
    check "$name: the user's .ndx-backup stays" \
      [ "$(cat "$work/.ndx-backup")" == "the notes as they were on Monday" ]
    check "$name: the user's .ndx-Notes1 stays" [ "$(cat "$work/.ndx-Notes1")" == "Remember the thesis." ]
    rm -f "$work/.ndx-New123" "$work/.ndx-backup" "$work/.ndx-Notes1"
    no_leftovers "$name"
  done
fi

# --- A half-written index file, as an interrupted writer that wrote in
# place would leave it, is never accepted: a whole one cut short is
# rejected and the table built again.
rm -f "$work/book.NDX"
pane_run_keep ./folio book.txt
expect_text "half-written: the save offer" "$offer"
pane_keys y
expect_row_like "half-written: the first page" 1 '^Line 0001 of the book\.'
pane_keys Escape
pane_wait_exit
check "half-written: a whole index file of 46 bytes" [ "$(stat -c %s "$work/book.NDX")" == 46 ]
truncate -s 30 "$work/book.NDX"
pane_run_keep ./folio book.txt
expect_text "half-written: rejected" "Invalid Page Index File ..."
expect_text "half-written: the table is built and offered again" "$offer"
pane_keys n
expect_row_like "half-written: the first page" 1 '^Line 0001 of the book\.'
pane_keys Escape
pane_wait_exit
check "half-written: exit code 0" [ "${exit_code:-}" == 0 ]

# --- The terminal itself goes away (its window is closed): the kernel
# hangs up, and folio ends, also when it was started to ignore SIGHUP
# (nohup), and leaves nothing behind.
rm -f "$work/book.NDX"
for prefix in "" nohup; do
  name="terminal closed${prefix:+ under $prefix}"
  tmux_start 80 25
  pane_run_pid $prefix ./folio book.txt
  pane_pid || continue
  expect_text "$name: the save offer" "$offer" || continue
  pane_keys n
  expect_row_like "$name: the first page" 1 '^Line 0001 of the book\.' || continue
  tmx kill-server
  tmux_socket=
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: folio still runs 5 s after its terminal went away"
    kill -s KILL "$pid"
  fi
  rm -f "$work/nohup.out"
  no_leftovers "$name"
done

finish
