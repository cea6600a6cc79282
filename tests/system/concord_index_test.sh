#!/usr/bin/env bash
# Concord and the index file beside the text: it reads one (made by hand
# from the layout here, and made by Folio's save offer when tmux is there),
# gives the same page lists as without it, and never changes it. A forged
# index whose table the text does not bear out is rebuilt from the text:
# the page lists stay the text's own. All runs have no terminal.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"

if ! command -v setsid >/dev/null; then
  echo "SKIP: setsid is missing, so concord cannot be run without a terminal"
  exit 77
fi
# shellcheck source=tmux_lib.sh
source "$SOURCE_DIR/tests/system/tmux_lib.sh"
# With tmux, Folio makes an index file too; tmux_setup then makes the work
# folder and removes it, with the tmux server, at the end.
if command -v tmux >/dev/null; then
  tmux_setup
  have_tmux=1
else
  echo "note: tmux is missing, so no index file is made by Folio"
  work=$(mktemp -d "${TMPDIR:-/tmp}/concord-index-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  have_tmux=0
fi

# A book of 1,700 lines of 32 characters and CR LF: 7 full blocks and 20
# lines of block 8 (lastBlock 8, lastPage 0), with kiwi on lines 5, 1000
# and 1690, that is on pages 1, 42 and 71.
readonly lineBytes=34 lineCount=1700
for ((n = 1; n <= lineCount; n++)); do
  case $n in
    5 | 1000 | 1690) printf 'A kiwi on line %04d of the book.\r\n' "$n" ;;
    *) printf 'Line %04d of the generated book.\r\n' "$n" ;;
  esac
done >"$work/book.txt"
textLength=$((lineBytes * lineCount))
if [[ $(stat -c %s "$work/book.txt") != "$textLength" ]]; then
  fail "the generated book is not $textLength bytes"
fi

printf 'kiwi\r\n?\r\nEND\r\n' >"$work/words.in"
pages() {
  local last=$1 page
  for ((page = 1; page <= last; page++)); do printf ', %d' "$page"; done
}
printf '\r\nkiwi, 1, 42, 71\r\n?%s\r\nEND' "$(pages 80)" >"$work/expected.out"
# Little-endian two's complement numbers, written straight out (a command
# substitution would drop their zero bytes).
le16() {
  local v=$(($1 & 0xFFFF))
  printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8)))"
}
le32() {
  local v=$(($1 & 0xFFFFFFFF))
  le16 $((v & 0xFFFF))
  le16 $((v >> 16))
}
# index_file TEXTLENGTH BOOKMARK_BLOCK PAGE LINE LASTBLOCK LASTPAGE OFFSET...
index_file() {
  le32 $((-$1))
  le16 "$2"
  le16 "$3"
  le16 "$4"
  le16 "$5"
  le16 "$6"
  shift 6
  local offset
  for offset in "$@"; do le32 "$offset"; done
}
# The offsets of blocks 2 to 8 and the end of the text.
offsets=()
for ((k = 2; k <= 8; k++)); do offsets+=($(((k - 1) * 240 * lineBytes))); done
offsets+=("$textLength")

# run_concord NAME EXPECTED: a run on book.txt with words.in; the index file
# (if any) must come out byte for byte as it went in, and no file may
# appear beside the text.
run_concord() {
  local name=$1 expected=$2 code
  local before
  before=$(cd "$work" && ls -A -I 'run.sh' -I 'exit' -I 'modes.*')
  [[ -e $work/book.NDX ]] && cp "$work/book.NDX" "$work/index.before"
  (cd "$work" && timeout 60 setsid -w "$CONCORD_BIN" book.txt <words.in >"$name.actual" 2>stderr)
  code=$?
  ((code == 0)) || fail "$name: exit code $code"
  cmp -s "$expected" "$work/$name.actual" || fail "$name: standard output differs"
  [[ -s $work/stderr ]] && fail "$name: wrote to standard error"
  if [[ -e $work/index.before ]]; then
    cmp -s "$work/index.before" "$work/book.NDX" || fail "$name: the index file was changed"
    rm "$work/index.before"
  fi
  rm "$work/$name.actual" "$work/stderr"
  [[ $(cd "$work" && ls -A -I 'run.sh' -I 'exit' -I 'modes.*') == "$before" ]] ||
    fail "$name: files appeared: $(cd "$work" && ls -A)"
}

run_concord "no index file" "$work/expected.out"

# Folio's bookmark anywhere in the book: Concord reads it and ignores it.
index_file "$textLength" 3 4 5 8 0 "${offsets[@]}" >"$work/book.NDX"
if [[ $(stat -c %s "$work/book.NDX") != 46 ]]; then fail "the hand-made index is not 46 bytes"; fi
run_concord "index file with a bookmark" "$work/expected.out"

index_file "$textLength" 1 0 0 1 10 "$textLength" >"$work/book.NDX"
# A forged index of one block holding the whole text: block 1 holds far
# more than 240 lines, so the table is rebuilt, and kiwi is found on all
# its pages (the forged table would have stopped at page 10).
run_concord "forged index of one block" "$work/expected.out"

# A length that does not match: invalid, the table is built, the file stays.
index_file $((textLength + 1)) 1 0 0 8 0 "${offsets[@]}" >"$work/book.NDX"
run_concord "index of another length" "$work/expected.out"

# Thirteen bytes: not an index file at all.
index_file "$textLength" 1 0 0 8 0 | head -c 13 >"$work/book.NDX"
run_concord "index of 13 bytes" "$work/expected.out"
rm "$work/book.NDX"

# An index file written by Folio's save offer, in a terminal under tmux.
if ((have_tmux)) && [[ -n ${FOLIO_BIN:-} && -x $FOLIO_BIN ]]; then
  tmux_start 80 25
  pane_run "$FOLIO_BIN" book.txt
  expect_text "Folio's save offer" "Save Index to disk for faster future loading (Y/N - only 46 bytes) ?"
  pane_keys y
  expect_text "Folio's first page" "Line 0001 of the generated book."
  pane_keys Escape
  if pane_wait_exit 10; then
    [[ $exit_code == 0 ]] || fail "folio ended with code $exit_code"
  fi
  index_file "$textLength" 1 0 0 8 0 "${offsets[@]}" >"$work/expected.NDX"
  if ! cmp -s "$work/expected.NDX" "$work/book.NDX"; then
    fail "Folio's index file is not the layout: $(od -An -tx1 "$work/book.NDX" | head -c 200)"
  fi
  rm -f "$work/expected.NDX"
  run_concord "index file from Folio" "$work/expected.out"
  # Bytes 4 to 9 changed, as Folio's bookmark command changes them.
  index_file 0 7 9 23 0 0 | tail -c +5 | head -c 6 |
    dd of="$work/book.NDX" bs=1 seek=4 conv=notrunc status=none
  run_concord "index file from Folio with a bookmark" "$work/expected.out"
elif ((have_tmux)); then
  echo "note: FOLIO is not set, so no index file is made by Folio"
fi

finish
