#!/usr/bin/env bash
# concord's context lines run as a user runs them, streams redirected:
# every occurrence in the order of the text with its page and line, words
# inside longer words left out, a phrase across a line end, --match-case,
# the JSON parsed, TSV, the text form's words in one column within the
# width, the orders of --sort, and a width out of range a usage error.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
work=$(mktemp -d "${TMPDIR:-/tmp}/concord-kwic-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cd "$work" || exit 1

# Page 1 holds lines 1 to 24, page 2 from line 25 on.
python3 - <<'PY'
lines = ["filler"] * 30
lines[0] = "The cat sat on the mat."
lines[1] = "A Cat, a dog; the CAT again and category."
lines[3] = "the big"
lines[4] = "cat ran"
lines[26] = "zebra cat bat"
open("book.txt", "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
printf 'cat\nbig cat\nnowhere\n' >words.txt

"$CONCORD_BIN" --kwic --format=json --words words.txt book.txt >kwic.json 2>err.txt ||
  fail "json: exit code $?"
python3 - <<'PY' || fail "json: not as expected"
import json
got = json.load(open("kwic.json", encoding="utf-8"))
want = [
    {"page": 1, "line": 1, "before": "The ", "word": "cat", "after": " sat on the mat."},
    {"page": 1, "line": 2, "before": "A ", "word": "Cat",
     "after": ", a dog; the CAT again and category."},
    {"page": 1, "line": 2, "before": "A Cat, a dog; the ", "word": "CAT",
     "after": " again and category."},
    {"page": 1, "line": 4, "before": "the ", "word": "big cat", "after": " ran"},
    {"page": 1, "line": 5, "before": "", "word": "cat", "after": " ran"},
    {"page": 2, "line": 27, "before": "zebra ", "word": "cat", "after": " bat"},
]
if got != want:
    print(json.dumps(got, indent=1))
    raise SystemExit(1)
PY

# --match-case keeps only the occurrences written as the word is.
printf 'CAT\n' | "$CONCORD_BIN" --kwic --match-case --format=tsv book.txt >case.tsv ||
  fail "match case: exit code $?"
printf 'page\tline\tbefore\tword\tafter\n1\t2\tA Cat, a dog; the \tCAT\t again and category.\n' >want.tsv
cmp -s case.tsv want.tsv || fail "match case tsv: $(cat case.tsv)"

# The text form: one line per occurrence, none wider than the width, the
# words all starting in one column, and the context cut to fit.
for width in 40 80 120; do
  "$CONCORD_BIN" --kwic="$width" --words words.txt book.txt >kwic.txt ||
    fail "text $width: exit code $?"
  python3 - "$width" <<'PY' || fail "text $width: not as expected"
import sys
width = int(sys.argv[1])
rows = open("kwic.txt", encoding="utf-8").read().splitlines()
words = ["cat", "Cat", "CAT", "big cat", "cat", "cat"]
assert len(rows) == len(words), rows
columns = set()
for row, word in zip(rows, words):
    assert len(row) <= width, (width, row)
    head = row.split()
    assert head[0] in ("1", "2"), row
    at = row.find(" " + word + " " if not row.endswith(word) else " " + word, 14)
    assert at > 0, (word, row)
    columns.add(at)
assert len(columns) == 1, columns
# The wide lines show the whole of the context after the word.
if width >= 80:
    assert rows[0].endswith("The cat sat on the mat."), rows[0]
PY
done

# --sort=left orders by the word before (none first), --sort=right by
# the word after; the text's order among equals.
"$CONCORD_BIN" --kwic --sort=left --format=tsv --words words.txt book.txt | cut -f2,4 >left.tsv
printf 'line\tword\n5\tcat\n2\tCat\n1\tcat\n2\tCAT\n4\tbig cat\n27\tcat\n' >want.tsv
cmp -s left.tsv want.tsv || fail "sort left: $(tr '\n' ' ' <left.tsv)"
"$CONCORD_BIN" --kwic --sort=right --format=tsv --words words.txt book.txt | cut -f2,4 >right.tsv
printf 'line\tword\n2\tCat\n2\tCAT\n27\tcat\n4\tbig cat\n5\tcat\n1\tcat\n' >want.tsv
cmp -s right.tsv want.tsv || fail "sort right: $(tr '\n' ' ' <right.tsv)"

# Widths out of range and orders of other reports are usage errors.
for bad in --kwic=39 --kwic=1001 --kwic=wide "--kwic --sort=alpha" "--kwic --vocabulary"; do
  # shellcheck disable=SC2086
  "$CONCORD_BIN" $bad --words words.txt book.txt >out.txt 2>err.txt
  code=$?
  ((code == 2)) || fail "$bad: exit code $code, not 2"
  [[ -s out.txt ]] && fail "$bad: wrote to standard output"
  grep -q '^Usage: concord' err.txt || fail "$bad: no usage on standard error"
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS"
