#!/usr/bin/env bash
# Concord on Unicode texts, run as a batch with no terminal: its page lists
# are held to those that tests/system/unicode_page_lists.py works out on its
# own (in Python, with Python's Unicode data) for the UTF-8 sample book and
# for generated books in UTF-8 and Latin-1, with bad bytes, combining
# marks, wide characters and case variants.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
model="$SOURCE_DIR/tests/system/unicode_page_lists.py"

for tool in setsid python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/concord-unicode-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check NAME TEXT WORDS [ENCODING]: concord's output against the model's.
check_lists() {
  local name=$1 text=$2 words=$3 encoding=${4:-}
  local option=()
  [[ -n $encoding ]] && option=(--encoding="$encoding")
  python3 "$model" lists "$text" "$words" "${encoding:-utf-8}" >"$work/expected"
  if ! (cd "$work" && timeout 120 setsid -w "$CONCORD_BIN" "${option[@]}" "$text" <"$words" \
    >"$work/actual" 2>"$work/stderr"); then
    fail "$name: concord failed: $(cat "$work/stderr")"
    return
  fi
  if ! cmp -s "$work/expected" "$work/actual"; then
    fail "$name: the page lists differ"
    diff <(tr '\r' '\n' <"$work/expected") <(tr '\r' '\n' <"$work/actual") | head -6
  fi
  # The lists are not all empty.
  if (($(tr -cd ',' <"$work/actual" | wc -c) < 50)); then
    fail "$name: hardly any page found"
  fi
}

cp "$SOURCE_DIR/samples/notebook.txt" "$SOURCE_DIR/samples/notebook-words.txt" "$work/"
check_lists "the UTF-8 sample book" "$work/notebook.txt" "$work/notebook-words.txt"

# Seed 3 gives CR LF line ends, seed 4 LF; both books open with a
# byte-order mark, so auto reads them as UTF-8 despite their bad bytes.
for seed in 3 4; do
  python3 "$model" book "$seed" 3000 >"$work/book$seed.txt"
  python3 "$model" words "$work/book$seed.txt" "$seed" 250 >"$work/words$seed.txt"
  check_lists "generated book $seed" "$work/book$seed.txt" "$work/words$seed.txt"
done

# The same book in Latin-1: what Latin-1 lacks becomes "?".
python3 - "$work/book4.txt" "$work/words4.txt" <<'PY'
import sys
for name in sys.argv[1:]:
    text = open(name, 'rb').read().decode('utf-8', 'surrogateescape')
    kept = ''.join(c if ord(c) < 256 or 0xDC80 <= ord(c) <= 0xDCFF else '?' for c in text)
    open(name + '.latin1', 'wb').write(kept.encode('latin1', 'surrogateescape'))
PY
check_lists "generated book in Latin-1" "$work/book4.txt.latin1" "$work/words4.txt.latin1" latin1

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
