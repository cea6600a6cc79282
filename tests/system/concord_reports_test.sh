#!/usr/bin/env bash
# concord's reports run as a user runs them, streams redirected: the page
# lists, the vocabulary and the finished index as JSON (parsed by python3's
# json module) and as TSV, the index as text with letter groups, Chicago
# runs with the en dash of a UTF-8 text, and a cross-reference to a heading
# the index lacks said on standard error. A CP437 text's bytes above ASCII
# reach the JSON as their PC glyphs. The lists of a word list in a file
# are those of the same list through a pipe.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
work=$(mktemp -d "${TMPDIR:-/tmp}/concord-reports-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cd "$work" || exit 1

# A UTF-8 book of 2,700 lines (113 pages): "Kiwi" on pages 101 to 108 and
# on page 1, "café" on page 2, "REGISTER" on page 3.
python3 - <<'PY'
lines = ["filler %d" % n for n in range(1, 2701)]
for page in range(101, 109):
    lines[(page - 1) * 24 + 3] = "a Kiwi here"
lines[2] = "kiwi and a \"quoted\" word"
lines[30] = "Café au lait"
lines[50] = "the REGISTER"
open("book.txt", "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
printf 'kiwi\ncafé\nnone\n' >words.txt

# --- The page lists as JSON and TSV.
"$CONCORD_BIN" --format=json --words words.txt book.txt >lists.json 2>err.txt ||
  fail "json page lists: exit code $?"
python3 - <<'PY' || fail "json page lists: not as expected"
import json
got = json.load(open("lists.json", encoding="utf-8"))
want = [{"word": "kiwi", "pages": [1] + list(range(101, 109))},
        {"word": "café", "pages": [2]}, {"word": "none", "pages": []}]
assert got == want, got
PY
"$CONCORD_BIN" --format=tsv --ranges=chicago --dash --words words.txt book.txt >lists.tsv
expected=$(printf 'word\tpages\nkiwi\t1, 101\u20138\ncafé\t2\nnone\t\n')
[[ $(cat lists.tsv) == "$expected" ]] || fail "tsv page lists: $(cat lists.tsv)"

# --- The same lists whether the words come from a file (found a group at
# a time in one pass) or through a pipe (word by word), in both formats,
# with a phrase, a "?" word and --match-case.
printf 'kiwi\nKiwi\nk?wi\na kiwi\nfiller 7\ncafé\nnone\n' >more.txt
for format in tsv json; do
  for match in "" --match-case; do
    "$CONCORD_BIN" --format=$format $match --words more.txt book.txt >from-file.out 2>/dev/null
    "$CONCORD_BIN" --format=$format $match book.txt <more.txt >from-pipe.out 2>/dev/null
    cmp -s from-file.out from-pipe.out ||
      fail "$format $match: the file's lists and the pipe's differ: $(diff from-file.out from-pipe.out | head -5)"
  done
done
"$CONCORD_BIN" --format=tsv --match-case --words more.txt book.txt >case.tsv 2>/dev/null
grep -q $'^Kiwi\t101, 102, 103, 104, 105, 106, 107, 108$' case.tsv ||
  fail "tsv --match-case: $(cat case.tsv)"

# --- The vocabulary as JSON: counts, pages, first and last.
"$CONCORD_BIN" --vocabulary --format=json --min-count=2 book.txt >vocabulary.json ||
  fail "vocabulary: exit code $?"
python3 - <<'PY' || fail "vocabulary json: not as expected"
import json
got = {w["word"]: w for w in json.load(open("vocabulary.json", encoding="utf-8"))}
assert got["kiwi"]["count"] == 9 and got["kiwi"]["pages"] == 9, got["kiwi"]
assert got["kiwi"]["first"] == 1 and got["kiwi"]["last"] == 108, got["kiwi"]
assert got["filler"]["poor"] is True and got["kiwi"]["poor"] is False
assert "café" not in got  # once only, below the minimum count
PY

# --- The finished index.
cat >entries.txt <<'TXT'
# fruit
kiwi;;fruit
Kiwi;kiwi;fruit;;1
café;coffee;drinks
REGISTER;register;;;1
register;see also fruit
nothing;see missing heading
TXT
"$CONCORD_BIN" --entries=entries.txt --ranges=chicago --groups book.txt >index.txt 2>err.txt ||
  fail "index: exit code $?"
expected=$(printf 'D\ndrinks\n  coffee, 2\n\nF\nfruit\n  kiwi, 1, 101-8\n\nN\nnothing. See missing heading\n\nR\nregister, 3. See also fruit')
[[ $(cat index.txt) == "$expected" ]] || fail "index text: $(cat index.txt)"
grep -q 'cross-reference to "missing heading"' err.txt || fail "index: the missing heading is not said: $(cat err.txt)"
"$CONCORD_BIN" --entries=entries.txt --format=json book.txt >index.json 2>/dev/null
python3 - <<'PY' || fail "index json: not as expected"
import json
got = json.load(open("index.json", encoding="utf-8"))
assert [e["heading"] for e in got] == ["drinks", "fruit", "nothing", "register"], got
fruit = got[1]
assert fruit["pages"] == [] and fruit["subentries"][0]["heading"] == "kiwi"
assert fruit["subentries"][0]["pages"] == [1] + list(range(101, 109))
assert got[2]["see"] == ["missing heading"] and got[3]["see_also"] == ["fruit"]
assert got[3]["pages"] == [3]
PY

# --- A CP437 text: its bytes above ASCII are PC glyphs in the JSON.
printf 'caf\x82 \x01x\r\n' >pc.txt
printf 'caf\x82\n' | "$CONCORD_BIN" --format=json pc.txt >pc.json
python3 -c 'import json; g = json.load(open("pc.json", encoding="utf-8")); assert g == [{"word": "café", "pages": [1]}], g' ||
  fail "cp437 json: $(cat pc.json)"

# --- The vocabulary reads the rows that --wrap makes: a word past the
# 128th character of a line is a word of the text only then.
{
  for ((n = 1; n <= 30; n++)); do printf 'filler '; done
  printf 'zebra\n'
} >long.txt
"$CONCORD_BIN" --vocabulary --format=tsv long.txt 2>/dev/null | grep -q '^zebra' &&
  fail "vocabulary: a word past the 128th character is counted without --wrap"
"$CONCORD_BIN" --vocabulary --format=tsv --wrap=80 long.txt | grep -q $'^zebra\t1\t1\t1\t1' ||
  fail "vocabulary --wrap=80: the word past the 128th character is not counted"

# --- Usage errors.
"$CONCORD_BIN" --format=xml book.txt </dev/null >/dev/null 2>&1
[[ $? == 2 ]] || fail "--format=xml: exit code is not 2"
"$CONCORD_BIN" --entries=absent.txt book.txt >/dev/null 2>err.txt
[[ $? == 1 ]] && grep -q 'absent.txt' err.txt || fail "a missing entries file is not named"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS"
