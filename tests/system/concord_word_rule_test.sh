#!/usr/bin/env bash
# Concord's word rule held to an independent model of it: the page lists
# that tests/system/word_rule_model.py works out in Python, with Python's own
# Unicode data and regular expressions, for generated books in CP437, UTF-8
# and Latin-1 (words run into digits and symbols, every occurrence counted,
# phrases that the wrapping breaks across line ends, the encodings' own
# letters, marks, digits and signs) and for the sample books. Each list is
# run three ways, with no terminal: from a file (the one-pass batch),
# through a pipe (word by word) and with --words (where END ends the list
# only as its last line), and all must give the model's lists.
set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
model="$SOURCE_DIR/tests/system/word_rule_model.py"
for tool in setsid python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing"
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/concord-word-rule-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# same NAME EXPECTED ACTUAL: the two files are equal.
same() {
  if ! cmp -s "$2" "$3"; then
    fail "$1: the page lists differ from the model's"
    diff "$2" "$3" | head -6
  fi
}

# check_lists NAME TEXT WORDS ENCODING LEAST: at least LEAST words are found.
check_lists() {
  local name=$1 text=$2 words=$3 encoding=$4 least=$5
  python3 "$model" lists "$text" "$words" "$encoding" >"$work/expected"
  python3 "$model" lists "$text" "$words" "$encoding" words-option >"$work/expected-words"
  local run=(timeout 120 setsid -w "$CONCORD_BIN" --plain --encoding="$encoding")
  (cd "$work" && "${run[@]}" "$text" <"$words" >"$work/batch" 2>/dev/null) ||
    fail "$name: concord failed from a file"
  (cd "$work" && cat "$words" | "${run[@]}" "$text" >"$work/piped" 2>/dev/null) ||
    fail "$name: concord failed through a pipe"
  (cd "$work" && "${run[@]}" --words "$words" "$text" </dev/null >"$work/listed" 2>/dev/null) ||
    fail "$name: concord failed with --words"
  same "$name, from a file" "$work/expected" "$work/batch"
  same "$name, through a pipe" "$work/expected" "$work/piped"
  same "$name, with --words" "$work/expected-words" "$work/listed"
  # The lists are not all empty.
  if (($(grep -c ': [0-9]' "$work/expected") < least)); then
    fail "$name: hardly any word found"
  fi
}

# An odd seed gives CR LF line ends, an even one LF.
for run in cp437:1 utf-8:2 latin1:3 cp437:4; do
  encoding=${run%:*}
  seed=${run#*:}
  book="$work/book-$encoding-$seed.txt"
  words="$work/words-$encoding-$seed.txt"
  python3 "$model" book "$encoding" "$seed" 2600 >"$book"
  python3 "$model" words "$encoding" "$book" "$seed" 250 >"$words"
  check_lists "generated $encoding book $seed" "$book" "$words" "$encoding" 150
done
check_lists "the CP437 sample book" "$SOURCE_DIR/samples/guide.txt" \
  "$SOURCE_DIR/samples/guide-words.txt" cp437 10
# The generated words of a UTF-8 book, on the UTF-8 sample book.
python3 "$model" words utf-8 "$SOURCE_DIR/samples/notebook.txt" 5 300 >"$work/notebook-words.txt"
check_lists "the UTF-8 sample book" "$SOURCE_DIR/samples/notebook.txt" \
  "$work/notebook-words.txt" utf-8 100

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
