#!/usr/bin/env bash
# Texts no one made for a pager: lines of 1 MiB and of 50 MB, a file of
# zero bytes, random bytes, exactly 176,400 lines and one more, a text of
# more than 2 GiB and one of 3 GiB that is all hole (sparse files). folio
# shows the first page and, after End, the last one with its number, and
# ends on Esc with the terminal as it was; concord lists the pages of a
# word or two and ends on END; folio asks first whether to show a text
# that may be binary. Names that are no text are refused at once: a device
# ("Not a regular file"), a /proc file whose length reads as 0 ("Empty
# file"), and by concord a FIFO (folio reads one as standard input). A
# text cut to nothing after the table pass and before the first load ends
# with a read error.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
tmux_start 80 25

# pass_notice: a text with lines longer than a row says how many on the
# status line first, until a key; Home, which stays on the first page,
# takes it away.
notice='^[0-9,]+ lines? (is|are) longer than 128 characters: w wraps them'
pass_notice() {
  wait_for_row 25 "^(↑ ↓|[0-9,]+ lines? (is|are) longer)" "${1:-20}"
  if [[ $(pane_row 25) =~ $notice ]]; then pane_keys Home; fi
}

# show_text NAME FILE ROW1 END_PAGE END_ROW END_PATTERN [SECONDS]: folio
# shows FILE (answering Y to the question before a binary file, declining
# a save offer) with row 1 matching ROW1; after End the page number is
# END_PAGE and row END_ROW matches END_PATTERN; Home brings row 1 back;
# Esc ends it cleanly.
show_text() {
  local name=$1 file=$2 first=$3 page=$4 row=$5 last=$6 seconds=${7:-20}
  pane_run_keep ./folio "$file"
  # Row 25 shows the status line once the first page is up, unless the
  # question before a binary file, the save offer or the notice of long
  # lines comes first.
  if ! wait_for_row 25 "^(↑ ↓|Save Index|.* may be a binary file|[0-9,]+ lines? (is|are) longer)" "$seconds"; then
    fail "$name: neither the first page nor the save offer"
    pane_screen | sed 's/^/  | /'
    return
  fi
  if [[ $(pane_row 25) == *" may be a binary file. See it anyway? (Y/N)" ]]; then
    pane_keys y
    if ! wait_for_row 25 "^(↑ ↓|Save Index|[0-9,]+ lines? (is|are) longer)" "$seconds"; then
      fail "$name: after Y, neither the first page nor the save offer"
      return
    fi
  fi
  if [[ $(pane_row 25) == Save* ]]; then pane_keys n; fi
  pass_notice "$seconds"
  expect_row_like "$name: the status line" 25 '^↑ ↓ ← → ' || return
  check "$name: row 1 of the first page" matches "$(pane_row 1)" "$first"
  check "$name: page 1" [ "$(pane_page)" == 1 ]
  pane_keys End
  if ! wait_for_row 25 " $page *\$" "$seconds"; then
    fail "$name: End shows page '$(pane_page)', expected $page"
  fi
  check "$name: row $row after End is '$(pane_row "$row")'" matches "$(pane_row "$row")" "$last"
  pane_keys Home
  expect_row_like "$name: Home" 25 ' 1 *$' "$seconds"
  check "$name: row 1 after Home" matches "$(pane_row 1)" "$first"
  pane_keys Escape
  pane_wait_exit "$seconds" || return
  check "$name: Esc ends with exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "$name"
  check "$name: the closing notice" grep -qF "thank you for reading" <<<"$(after_command)"
}

# index_words NAME FILE EXPECTED WORD...: concord, with no terminal, gives
# for the words and END exactly the lines EXPECTED (CR LF added to each).
index_words() {
  local name=$1 file=$2 expected=$3 code
  shift 3
  printf '%s\r\n' "$@" END >"$work/words.in"
  (cd "$work" && timeout 60 setsid -w "$CONCORD_BIN" "$file" <words.in >words.out 2>words.err)
  code=$?
  check "$name: concord ends with exit code 0 (got $code)" [ "$code" == 0 ]
  # The output starts with a line end, each word's list ends with one, and
  # END ends it.
  {
    printf '\r\n'
    printf '%s\n' "$expected" | sed 's/$/\r/'
    printf 'END'
  } >"$work/words.expected"
  if ! cmp -s "$work/words.expected" "$work/words.out"; then
    fail "$name: concord wrote '$(tr '\r\n' '~|' <"$work/words.out" | head -c 300)'"
  fi
  # Lines longer than a row are told, once; nothing else goes there.
  check "$name: on standard error at most the notice of long lines" \
    [ "$(grep -cvE '^concord: .*: [0-9]+ lines are longer than 128 characters; what lies past the 128th is not indexed \(--wrap indexes it\)$' "$work/words.err")" == 0 ]
  check "$name: the notice once at most" [ "$(wc -l <"$work/words.err")" -le 1 ]
}

# --- Lines of 1 MiB: the first and the last line (without a line end) are
# shown and searched by their first 128 characters. 51 lines, 3 pages.
{
  printf 'Long line begins here '
  head -c 1048576 /dev/zero | tr '\0' x
  printf '\r\n'
  for ((n = 2; n <= 50; n++)); do printf 'Line %02d in the middle.\r\n' "$n"; done
  printf 'Last long line '
  head -c 1048576 /dev/zero | tr '\0' y
} >"$work/long.txt"
show_text "lines of 1 MiB" long.txt '^Long line begins here x{58}$' 3 3 '^Last long line y{65}$'
index_words "lines of 1 MiB" long.txt $'BEGINS, 1\nLAST, 3\nMIDDLE, 1, 2, 3' BEGINS LAST MIDDLE

# --- Zero bytes only: one line without a line end, shown as empty cells.
head -c 65536 /dev/zero >"$work/zeros.txt"
show_text "zero bytes" zeros.txt '^$' 1 1 '^$'
index_words "zero bytes" zeros.txt 'WORD' WORD

# --- Random bytes, the same every run. Lines end at CR LF, CR or LF; the
# count of lines, and so the number of the last page, follows from the
# bytes.
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 1048576; i++) printf "%c", int(rand() * 256) }' \
  >"$work/random.bin"
lines=$(od -An -v -tu1 "$work/random.bin" | awk '
  { for (i = 1; i <= NF; i++) { b = $i
      if (b == 13) lines++
      else if (b == 10 && last != 13) lines++
      last = b } }
  END { if (last != 13 && last != 10) lines++; print lines }')
last_page=$(((lines / 240) * 10 + (lines % 240) / 24 + 1))
show_text "random bytes ($lines lines)" random.bin '' "$last_page" 1 ''
index_words "random bytes" random.bin 'ZQXJV' ZQXJV

# --- 176,400 lines, the most an index file names, and one line more. The
# last line of each holds a word of its own. End shows page 7351: empty
# for 176,400 lines, the line after line 176,400 for 176,401; concord
# lists that line's word on page 7351.
awk 'BEGIN { for (n = 1; n < 176400; n++) printf "Line %06d of the big book.\r\n", n
             printf "Line 176400 holds the treasure.\r\n" }' >"$work/full.txt"
{
  cat "$work/full.txt"
  printf 'Line 176401 past block 735 with a pearl.\r\n'
} >"$work/over.txt"
show_text "176,400 lines" full.txt '^Line 000001 of the big book\.' 7351 1 '^$'
pane_run_keep ./folio full.txt
expect_text "176,400 lines: the offer of the largest index" "(Y/N - only 2954 bytes)"
pane_keys n
expect_row_like "176,400 lines: the first page" 25 '^↑ ↓'
pane_keys End
expect_row_like "176,400 lines: End" 25 ' 7351 *$'
pane_keys PageUp
expect_row_like "176,400 lines: PgUp from End" 24 '^Line 176400 holds the treasure\.'
check "176,400 lines: page 7350" [ "$(pane_page)" == 7350 ]
pane_keys Escape
pane_wait_exit
index_words "176,400 lines" full.txt 'TREASURE, 7350' TREASURE
show_text "176,401 lines" over.txt '^Line 000001 of the big book\.' 7351 1 \
  '^Line 176401 past block 735 with a pearl\.'
index_words "176,401 lines" over.txt $'TREASURE, 7350\nPEARL, 7351' TREASURE PEARL
rm -f "$work/full.txt" "$work/over.txt"

# --- More than 2 GiB: 300 lines, a line of zero bytes across a hole of
# 2 GiB, and 1,200 lines behind it, whose blocks begin past 2 GiB. 1,501
# lines, 63 pages; no index file is offered, its offsets are 32 bits.
{
  printf 'Start of the book.\r\n'
  for ((n = 2; n <= 300; n++)); do printf 'Line %04d before the gap.\r\n' "$n"; done
} >"$work/huge.txt"
if ! truncate -s $((2 * 1024 * 1024 * 1024 + 1024 * 1024)) "$work/huge.txt" 2>/dev/null; then
  echo "SKIP (more than 2 GiB): the file system does not take a file of that size"
elif (($(stat -c %b "$work/huge.txt") * 512 > 64 * 1024 * 1024)); then
  echo "SKIP (more than 2 GiB): the file system does not keep sparse files, and 2 GiB are not written for this"
else
  {
    printf '\r\n'
    for ((n = 1; n < 1200; n++)); do printf 'After %04d the gap.\r\n' "$n"; done
    printf 'After 1200 holds the final word.\r\n'
  } >>"$work/huge.txt"
  show_text "more than 2 GiB" huge.txt '^Start of the book\.' 63 1 '^After 1188 the gap\.' 60
  check "more than 2 GiB: no index file" [ ! -e "$work/huge.NDX" ]
  index_words "more than 2 GiB" huge.txt $'START, 1\nFINAL, 63' START FINAL
fi
rm -f "$work/huge.txt"

# first_page_only NAME FILE ROW1 ROW2: folio shows FILE with rows 1 and 2
# matching ROW1 and ROW2 on page 1, and ends on Esc. For texts of lines so
# long that each load of a block takes a while to read them to their ends,
# only the first page is looked at.
first_page_only() {
  local name=$1 file=$2 first=$3 second=$4
  pane_run_keep ./folio "$file"
  # A text of zero bytes is asked about first, as a binary file may be.
  wait_for_row 25 "^(↑ ↓|.* may be a binary file|[0-9,]+ lines? (is|are) longer)" 120
  if [[ $(pane_row 25) == *" may be a binary file. See it anyway? (Y/N)" ]]; then pane_keys y; fi
  pass_notice 120
  expect_row_like "$name: the first page" 25 '^↑ ↓ ← → ' 120 || return
  check "$name: page 1" [ "$(pane_page)" == 1 ]
  check "$name: row 1" matches "$(pane_row 1)" "$first"
  check "$name: row 2" matches "$(pane_row 2)" "$second"
  pane_keys Escape
  pane_wait_exit 60 || return
  check "$name: Esc ends with exit code 0" [ "$exit_code" == 0 ]
  modes_unchanged "$name"
}

# --- Lines of 50 MB: shown and searched by their first 128 characters.
{
  printf 'Very long line '
  head -c 50000000 /dev/zero | tr '\0' v
  printf '\r\nSecond line after it.\r\n'
} >"$work/long50.txt"
first_page_only "a line of 50 MB" long50.txt '^Very long line v{65}$' '^Second line after it\.$'
index_words "a line of 50 MB" long50.txt $'VERY, 1\nSECOND, 1\nV' VERY SECOND V
rm -f "$work/long50.txt"

# --- 3 GiB and nothing but a hole: one line of zero bytes without a line
# end, shown as an empty first and last page.
if ! truncate -s 3G "$work/hole.txt" 2>/dev/null; then
  echo "SKIP (3 GiB of hole): the file system does not take a file of that size"
elif (($(stat -c %b "$work/hole.txt") * 512 > 64 * 1024 * 1024)); then
  echo "SKIP (3 GiB of hole): the file system does not keep sparse files"
else
  first_page_only "3 GiB of hole" hole.txt '^$' '^$'
  index_words "3 GiB of hole" hole.txt 'WORD' WORD
fi
rm -f "$work/hole.txt"

# --- Names that stand for no text: refused at once, with exit code 1 and
# the name and the cause on standard error. The zero and null devices and a
# /proc file, whose length the system gives as 0, by both programs (a FIFO
# is no such name: both read it as standard input, waiting for its writer,
# as concord_pipe_test.sh and folio_pipe_test.sh show). On the terminal
# folio also shows the reason as it always has.
refused=(
  "/dev/zero|ERROR! File not found.|Not a regular file|both"
  "/dev/null|ERROR! File not found.|Not a regular file|both"
  "/proc/self/status|ERROR! Empty file.|Empty file|both"
)
for item in "${refused[@]}"; do
  IFS='|' read -r file reason cause refusers <<<"$item"
  name="refused: $file"
  printf 'WORD\r\nEND\r\n' >"$work/words.in"
  (cd "$work" && timeout 10 setsid -w "$CONCORD_BIN" "$file" <words.in >words.out 2>words.err)
  code=$?
  check "$name: concord ends with exit code 1 (got $code)" [ "$code" == 1 ]
  check "$name: concord writes nothing on standard output" [ ! -s "$work/words.out" ]
  check "$name: concord says '$cause' ('$(cat "$work/words.err")')" \
    [ "$(cat "$work/words.err")" == "concord: $file: $cause" ]
  [[ $refusers == both ]] || continue
  pane_run_keep sh -c "./folio $file 2>folio.err"
  pane_wait_exit 10 || continue
  check "$name: folio ends with exit code 1" [ "$exit_code" == 1 ]
  modes_unchanged "$name"
  check "$name: folio shows '$reason'" grep -qxF "$reason" <<<"$(after_command)"
  check "$name: folio says '$cause' ('$(cat "$work/folio.err")')" \
    [ "$(cat "$work/folio.err")" == "folio: $file: $cause" ]
done
rm -f "$work/folio.err"

# --- Cut to nothing between the table pass and the first load. folio
# holds there with its save offer, then shows blank rows and says the text
# has changed; concord is held by strace at its first read of the text,
# which is that of the load, and ends with the read error.
awk 'BEGIN { for (n = 1; n <= 1700; n++) printf "Line %04d of the book.\r\n", n }' >"$work/cut.txt"
pane_run_keep ./folio cut.txt
if expect_text "cut before the first load: the save offer" "Save Index to disk"; then
  : >"$work/cut.txt"
  pane_keys n
  expect_row_like "cut before the first load: folio says so" 25 \
    '^The text has changed: it is shorter than when it was opened'
  check "cut before the first load: blank rows" matches "$(pane_row 1)" '^ *$'
  pane_keys Escape
  pane_wait_exit 10
  check "cut before the first load: folio ends with exit code 0" [ "${exit_code:-}" == 0 ]
  modes_unchanged "cut before the first load"
fi
if ! command -v strace >/dev/null || ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP (concord, cut before the first load): strace is missing or may not trace here"
else
  awk 'BEGIN { for (n = 1; n <= 1700; n++) printf "Line %04d of the book.\r\n", n }' >"$work/cut.txt"
  printf 'LINE\r\nEND\r\n' >"$work/words.in"
  # A build with the leak checker has it off here: it cannot run under
  # ptrace.
  (cd "$work" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    exec timeout 60 setsid -w strace -f -qq -o /dev/null -P "$work/cut.txt" \
    -e trace=read -e inject=read:delay_enter=3000000:when=1 \
    "$CONCORD_BIN" "$work/cut.txt" <words.in >words.out 2>words.err) &
  runner=$!
  # The read is held once concord is stopped at it: its system call is 0
  # (read) on the handle of the text.
  held=
  for ((i = 0; i < 200; i++)); do
    for pid in $(pgrep -f "^$CONCORD_BIN $work/cut.txt"); do
      for fd in /proc/"$pid"/fd/*; do
        [[ $(readlink "$fd") == "$(realpath "$work/cut.txt")" ]] || continue
        read -r number handle _ <"/proc/$pid/syscall" 2>/dev/null || continue
        [[ $number == 0 && $((handle)) == "${fd##*/}" ]] && held=$pid
      done
    done
    [[ -n $held ]] && break
    sleep 0.02
  done
  check "concord, cut before the first load: held at the load's read" [ -n "$held" ]
  : >"$work/cut.txt"
  wait "$runner"
  code=$?
  check "concord, cut before the first load: exit code 1 (got $code)" [ "$code" == 1 ]
  check "concord, cut before the first load: nothing on standard output" [ ! -s "$work/words.out" ]
  check "concord, cut before the first load: the message ('$(cat "$work/words.err")')" \
    [ "$(cat "$work/words.err")" == "concord: $work/cut.txt: Read error: Unexpected end of file" ]
fi
rm -f "$work/cut.txt"

# --- A word list no one made: one line of 10 MB, through a pipe, where the
# words come one by one and their echo is written once each word is read.
# Each form lists the whole line as a word found nowhere.
printf 'Line one of the book.\r\n' >"$work/small.txt"
head -c 10000000 /dev/zero | tr '\0' q >"$work/endless.word"
# long_word NAME BEFORE AFTER [OPTION]: the output is BEFORE, the word and
# AFTER.
long_word() {
  local name="a word of 10 MB through a pipe, $1" before=$2 after=$3 code
  shift 3
  {
    printf '%s' "$before"
    cat "$work/endless.word"
    printf '%s' "$after"
  } >"$work/words.expected"
  (cd "$work" && { cat endless.word; echo; } | cat | timeout 60 setsid -w "$CONCORD_BIN" "$@" small.txt \
    >words.out 2>words.err)
  code=$?
  check "$name: concord ends with exit code 0 (got $code)" [ "$code" == 0 ]
  check "$name: the word is listed, found nowhere" cmp -s "$work/words.expected" "$work/words.out"
  # Only what a page could ever hold of it is kept, and standard error says
  # so once.
  check "$name: standard error says it was read only in part" [ "$(cat "$work/words.err")" == \
    "concord: (standard input): A word of more than 65536 bytes was read only in part; no page can hold it" ]
}
long_word "the default form" $'\r\n' $'\r\n'
long_word "--plain" '' $':\n' --plain
rm -f "$work/small.txt" "$work/endless.word" "$work/words.expected"

finish
