#!/usr/bin/env bash
# Concord on a word list whose first line is a generated word of 200 MB,
# through a pipe (and the same list as a --words file): the word is kept
# only as far as a word can ever be found, so the run's peak resident
# memory stays far below the line's size, while its echo is written whole,
# the words after it are listed as ever, and standard error says once that
# the word was read only in part.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"

for tool in setsid /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/concord-long-word-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The line, and the most memory a run may take: a few times the bytes a
# word is kept to, nothing like the line itself. A concord built with the
# sanitizers runs many times slower and keeps freed memory in quarantine,
# so there the line is shorter and its memory is not judged (the bound
# holds for the program users run).
if grep -aq __asan_init "$CONCORD_BIN"; then
  readonly lineBytes=5000000 sanitized=1
else
  readonly lineBytes=200000000 sanitized=0
fi
readonly mostKiB=$((48 * 1024))
printf 'Line one of the book, and an apple.\r\n' >"$work/book.txt"
# word_list: the long word, then apple and END.
word_list() {
  head -c "$lineBytes" /dev/zero | tr '\0' q
  printf '\r\napple\r\nEND\r\n'
}

# check_run NAME WORDSFILE [ARGUMENT...]: runs concord in the work folder on
# the word list (through a pipe, or as the --words file), and checks its
# exit code, its peak memory, its output and its message.
check_run() {
  local name=$1 through=$2 code peak failed=$failures
  shift 2
  if [[ $through == pipe ]]; then
    (cd "$work" && word_list | timeout 60 setsid -w /usr/bin/time -o memory -f %M \
      "$CONCORD_BIN" "$@" book.txt >words.out 2>words.err)
  else
    (cd "$work" && timeout 60 setsid -w /usr/bin/time -o memory -f %M \
      "$CONCORD_BIN" --words words.in "$@" book.txt </dev/null >words.out 2>words.err)
  fi
  code=$?
  [[ $code == 0 ]] || fail "$name: exit code $code"
  peak=$(tail -n 1 "$work/memory")
  if ! [[ $peak =~ ^[0-9]+$ ]] || ((sanitized == 0 && peak > mostKiB)); then
    fail "$name: peak resident memory ${peak} KiB, more than $mostKiB KiB"
  fi
  # The output holds the whole word: only q, as many as were read, and
  # what the layout puts around it.
  local size
  size=$(stat -c %s "$work/words.out")
  [[ $size == $((lineBytes + ${#expected_rest})) ]] ||
    fail "$name: $size bytes of output, expected $((lineBytes + ${#expected_rest}))"
  if ! cmp -s <(tr -d q <"$work/words.out") <(printf '%s' "$expected_rest"); then
    fail "$name: the output around the word is \"$(tr -d q <"$work/words.out" | od -An -c | tr -s ' \n' ' ')\""
  fi
  local message="concord: $note_name: A word of more than 65536 bytes was read only in part; no page can hold it"
  if [[ $(cat "$work/words.err") != "$message" ]]; then
    fail "$name: standard error is \"$(head -c 300 "$work/words.err")\""
  fi
  ((failures == failed)) && echo "ok: $name (peak $peak KiB)"
}

note_name="(standard input)"
expected_rest=$'\r\n\r\napple, 1\r\nEND'
check_run "a word of $((lineBytes / 1000000)) MB through a pipe" pipe
expected_rest=$':\napple: 1\n'
check_run "a word of $((lineBytes / 1000000)) MB through a pipe, --plain" pipe --plain

# The same list as a file, read a group at a time: the long word's echo is
# read again from the file to be written.
word_list >"$work/words.in"
note_name="words.in"
expected_rest=$'\r\n\r\napple, 1\r\nEND'
check_run "a word of $((lineBytes / 1000000)) MB in a --words file" file

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all long-word checks passed"
