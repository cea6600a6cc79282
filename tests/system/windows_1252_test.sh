#!/usr/bin/env bash
# A text in Windows-1252, which is what files called Latin-1 nearly always
# are: taken as Latin-1 by itself, its quotes, dashes, euro sign and
# ellipsis (bytes 128 to 159) show as those characters in folio under tmux
# and a byte that Windows-1252 leaves undefined as U+FFFD; folio's scan and
# concord find the words holding its letters Š, ž and Œ (typed, from a file,
# with --words, through a pipe), a quoted word stands as a word between
# its quotes, and concord's context lines and vocabulary in JSON hold
# those characters in UTF-8.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
source "$(dirname "$0")/tmux_lib.sh"
tmux_setup
ln -s "$FOLIO_BIN" "$work/folio"
ln -s "$CONCORD_BIN" "$work/concord"
cd "$work" || exit 1

# Page 1 holds lines 1 to 24, page 2 lines 25 to 48, page 3 the rest.
python3 - <<'PY'
lines = ["filler line"] * 60
lines[0] = "\u201cIt\u2019s the \u0160koda,\u201d she said \u2013 a car for 5\u20ac \u2014 and then\u2026"
lines[2] = "A \u201cvim\u201d user writes \u017eanr and \u0152uvre; don\u2019t ask why."
lines[4] = "An odd byte: [\x81] stays a control."
lines[29] = "The \u0161koda again, \u2018vim\u2019 once more, and vim9script."
lines[59] = "\u017dANR in capitals, but no v\u2019im here."
out = bytearray()
for line in lines:
    for c in line:
        out += bytes([ord(c)]) if c == "\x81" else c.encode("cp1252")
    out += b"\r\n"
open("book.txt", "wb").write(bytes(out))
PY

# --- folio shows the characters.
tmux_start 80 25
pane_run ./folio book.txt
expect_text "first page" "Škoda"
check "quotes, dashes, the euro sign and the ellipsis" \
  [ "$(pane_row 1)" == "“It’s the Škoda,” she said – a car for 5€ — and then…" ]
check "the letters" matches "$(pane_row 3)" '^A “vim” user writes žanr and Œuvre; don’t ask why\.$'
check "an undefined byte shows as U+FFFD" matches "$(pane_row 5)" '^An odd byte: \[�\] stays'
# A scan typed in capitals finds the small letters of the text.
pane_keys s
expect_text "scan prompt" "scan for :"
tmx send-keys -t test -l "ŠKODA AGAIN"
expect_text "the typed word" "ŠKODA AGAIN"
pane_keys Enter
expect_text "the find on page 2" "The škoda again"
check "the page of the find" matches "$(pane_row 25)" ' 2$'
pane_keys Escape
pane_wait_exit 10
check "folio ended with 0" [ "${exit_code:-}" == 0 ]

# --- concord finds the words, typed in the terminal.
tmux_start 80 25
pane_run ./concord book.txt
expect_text "concord prompt" "Enter word to index"
tmx send-keys -t test -l "škoda"
expect_text "the typed word" "škoda"
pane_keys Enter
expect_text "the page list" "škoda, 1, 2"
tmx send-keys -t test -l "END"
pane_keys Enter
pane_wait_exit 10
check "concord ended with 0" [ "${exit_code:-}" == 0 ]

# --- The same words from a file, with --words and through a pipe, the
# list in UTF-8 and, for the last run, in the text's own bytes.
printf '%s\n' škoda ŽANR œuvre vim "it’s" "don’t" 5€ then koda "car for 5€ — and" >words.txt
cat >want.txt <<'EOF'
škoda: 1, 2
ŽANR: 1, 3
œuvre: 1
vim: 1, 2
it’s: 1
don’t: 1
5€: 1
then: 1
koda:
car for 5€ — and: 1
EOF
check "from a file" cmp -s want.txt <(./concord --plain book.txt <words.txt 2>/dev/null)
check "with --words" cmp -s want.txt <(./concord --plain --words words.txt book.txt 2>/dev/null)
check "through a pipe" cmp -s want.txt <(cat words.txt | ./concord --plain book.txt 2>/dev/null)
iconv -f UTF-8 -t CP1252 words.txt >words-1252.txt
check "a list in the text's bytes" cmp -s <(iconv -f UTF-8 -t CP1252 want.txt) \
  <(./concord --plain --words words-1252.txt book.txt 2>/dev/null)

# --- The context lines as JSON are the text's characters in UTF-8.
printf 'vim\n' >vim.txt
./concord --kwic --format=json --words vim.txt book.txt >kwic.json 2>/dev/null ||
  fail "kwic: exit code $?"
python3 - <<'PY' || fail "kwic: not as expected"
import json
got = json.load(open("kwic.json", encoding="utf-8"))
want = [
    {"page": 1, "line": 3, "before": "A \u201c", "word": "vim",
     "after": "\u201d user writes \u017eanr and \u0152uvre; don\u2019t ask why."},
    {"page": 2, "line": 30, "before": "The \u0161koda again, \u2018", "word": "vim",
     "after": "\u2019 once more, and vim9script."},
]
if got != want:
    print(json.dumps(got, indent=1, ensure_ascii=False))
    raise SystemExit(1)
PY

# --- The vocabulary counts Š and š, Ž and ž as one letter each, and its
# JSON holds them in UTF-8.
./concord --vocabulary --format=json book.txt >vocabulary.json 2>/dev/null ||
  fail "vocabulary: exit code $?"
python3 - <<'PY' || fail "vocabulary: not as expected"
import json
got = {entry["word"]: entry["count"] for entry in json.load(open("vocabulary.json", encoding="utf-8"))}
want = {"\u0161koda": 2, "\u017eanr": 2, "\u0153uvre": 1, "vim": 2, "it": 1, "s": 1}
if any(got.get(word) != count for word, count in want.items()) or "koda" in got:
    print(got)
    raise SystemExit(1)
PY

finish
