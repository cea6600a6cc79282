#!/usr/bin/env bash
# The index file cannot be written: a full file system, a file size limit,
# a folder standing at the index file's name. Each time folio shows "Error
# creating Index file.  Any key . . .", waits for a key, leaves an earlier
# file at that name as it was and no temporary file beside it, and goes on
# showing the book. In a folder the user may not write in, folio offers to
# save only where it can: where an index file there may be written in place.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"

# A book of 1,700 lines, 8 blocks: the save offer names 46 bytes.
for ((n = 1; n <= 1700; n++)); do printf 'Line %04d of the book.\r\n' "$n"; done >"$work/book.orig"
offer="Save Index to disk for faster future loading (Y/N - only 46 bytes) ?"
error="Error creating Index file.  Any key . . ."
# An earlier index file of another text: at least 14 bytes, so it is read
# and found invalid, and then offered to be replaced.
printf 'an index file of an earlier text, 46 bytes..\r\n' >"$work/stale.NDX"

# prepare FOLDER: the book and the earlier index file in the folder.
prepare() {
  mkdir -p "$1"
  cp "$work/book.orig" "$1/book.txt"
  cp "$work/stale.NDX" "$1/book.NDX"
}

# save_fails NAME FOLDER [PREFIX...]: folio, started as PREFIX ./folio
# FOLDER/book.txt, reports the earlier index invalid, is told to save,
# shows the error and waits for a key; then it shows the book and ends on
# Esc. The earlier index file is unchanged and no temporary file is left.
save_fails() {
  local name=$1 folder=$2
  shift 2
  pane_run_keep "$@" ./folio "$folder/book.txt"
  expect_text "$name: the earlier index is rejected" "Invalid Page Index File ..." || return
  expect_text "$name: the save offer" "$offer" || return
  pane_keys y
  expect_row_like "$name: the error" 25 "^${error//./\\.} *\$" || return
  sleep 0.3
  check "$name: the error waits for a key" matches "$(pane_row 25)" "^${error//./\\.}"
  pane_keys x
  expect_row_like "$name: the book after the key" 1 '^Line 0001 of the book\.'
  pane_keys PageDown
  expect_row_like "$name: PgDn" 1 '^Line 0025 of the book\.'
  pane_keys Escape
  pane_wait_exit || return
  check "$name: exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "$name"
  if [[ -f $work/$folder/book.NDX ]]; then
    check "$name: the earlier index file is unchanged" cmp -s "$work/stale.NDX" "$work/$folder/book.NDX"
  fi
  check "$name: no temporary file is left" [ -z "$(cd "$work/$folder" && ls -A | grep -v -x -e book.txt -e book.NDX -e filler)" ]
}

tmux_start 80 25

# locked NAME MODE OFFERED [PREFIX...]: in a folder that may not be written,
# with an earlier index file of that mode (none for "-"), folio started as
# PREFIX ./folio locked/book.txt offers the save when OFFERED is 1 (and it
# is then written in place, and read at the next start), and otherwise goes
# straight to the first page without waiting for a key; the earlier file is
# then as it was.
locked() {
  local name=$1 mode=$2 offered=$3
  shift 3
  rm -f "$work/locked/book.NDX"
  if [[ $mode != - ]]; then
    cp "$work/stale.NDX" "$work/locked/book.NDX"
    chmod "$mode" "$work/locked/book.NDX"
  fi
  chmod a-w "$work/locked"
  pane_run_keep "$@" ./folio locked/book.txt
  if ((offered)); then
    expect_text "$name: the save offer" "$offer" || return
    pane_keys y
  fi
  expect_row_like "$name: the first page" 1 '^Line 0001 of the book\.' || return
  expect_row_like "$name: the status line" 25 '^↑ ↓' || return
  pane_keys Escape
  pane_wait_exit || return
  check "$name: exit code 0" [ "$exit_code" == 0 ]
  if ((offered)); then
    check "$name: the index file is written in place" [ "$(stat -c %s "$work/locked/book.NDX")" == 46 ]
    pane_run_keep "$@" ./folio locked/book.txt
    expect_row_like "$name: the next start reads it" 25 '^↑ ↓' || return
    check "$name: no offer at the next start" [ "$(pane_screen | grep -c 'Save Index')" == 0 ]
    pane_keys Escape
    pane_wait_exit
  elif [[ $mode != - ]]; then
    check "$name: the earlier index file is unchanged" cmp -s "$work/stale.NDX" "$work/locked/book.NDX"
  else
    check "$name: no index file" [ ! -e "$work/locked/book.NDX" ]
  fi
  check "$name: nothing else in the folder" [ -z "$(ls -A "$work/locked" | grep -v -x -e book.txt -e book.NDX)" ]
  chmod u+w "$work/locked"
}

# locked_cases [PREFIX...]: no index file, a read-only one, a writable one.
locked_cases() {
  locked "read-only folder, no index file" - 0 "$@"
  locked "read-only folder, a read-only index file" 444 0 "$@"
  locked "read-only folder, a writable index file" 666 1 "$@"
}

# --- A folder the user may not write in. Root may write anywhere, so then
# folio runs as nobody, for whom the work folder is opened up.
prepare "$work/locked"
if [[ $(id -u) != 0 ]]; then
  locked_cases
elif ! command -v setpriv >/dev/null; then
  echo "SKIP (read-only folder): running as root and setpriv is missing, so no user without rights can run folio"
elif ! setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  echo "SKIP (read-only folder): running as root and cannot become nobody with setpriv"
elif ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$FOLIO_BIN"; then
  echo "SKIP (read-only folder): nobody may not run $FOLIO_BIN (a folder on its path is closed)"
else
  chmod 755 "$work"
  chmod 755 "$work/locked"
  chmod 644 "$work/locked/book.txt"
  locked_cases setpriv --reuid=nobody --regid=nogroup --clear-groups
  chmod 700 "$work"
fi

# --- A full file system: a small tmpfs filled to the last block.
mkdir "$work/full"
if mount -t tmpfs -o size=256k,mode=755 tmpfs "$work/full" 2>/dev/null; then
  trap 'umount "$work/full" 2>/dev/null; tmux_cleanup' EXIT
  prepare "$work/full"
  dd if=/dev/zero of="$work/full/filler" bs=4096 status=none 2>/dev/null
  if [[ $(df --output=avail "$work/full" | tail -1 | tr -d ' ') != 0 ]]; then
    fail "full file system: the tmpfs could not be filled"
  else
    save_fails "full file system" full
  fi
  umount "$work/full"
else
  echo "SKIP (full file system): this machine does not let the test mount a small tmpfs"
fi

# --- A write that fails in the middle: a file size limit of 0 blocks, with
# the signal that the kernel sends then ignored, so the write returns an
# error instead of ending the program. Works for any user.
prepare "$work/limited"
save_fails "file size limit" limited sh -c 'ulimit -f 0; trap "" XFSZ; exec "$@"' sh

# --- The name is taken by a folder with a file in it: no new file could
# be renamed over it, so no save is offered, and the folder stays as it was.
mkdir -p "$work/folder/book.NDX"
cp "$work/book.orig" "$work/folder/book.txt"
echo kept >"$work/folder/book.NDX/inside"
pane_run_keep ./folio folder/book.txt
expect_row_like "folder at the name: the book at once" 1 '^Line 0001 of the book\.'
check "folder at the name: no save offered" [ "$(pane_screen | grep -c 'Save Index')" == 0 ]
pane_keys Escape
pane_wait_exit
check "folder at the name: exit code 0" [ "${exit_code:-}" == 0 ]
modes_unchanged "folder at the name"
check "folder at the name: the folder is kept" [ "$(cat "$work/folder/book.NDX/inside")" == kept ]
check "folder at the name: no temporary file is left" \
  [ "$(ls -A "$work/folder")" == "$(printf 'book.NDX\nbook.txt')" ]

# --- After all this the save still works where it can: the book in the
# limited folder, without the limit, gets its index file.
pane_run_keep ./folio limited/book.txt
expect_text "a save that works: the offer" "$offer"
pane_keys y
expect_row_like "a save that works: the book" 1 '^Line 0001 of the book\.'
pane_keys Escape
pane_wait_exit
check "a save that works: the index file is 46 bytes" [ "$(stat -c %s "$work/limited/book.NDX")" == 46 ]

finish
