#!/usr/bin/env bash
# Concord keeps the pages it finds in memory up to a budget, and only past
# it in a temporary file in TMPDIR. A word list whose pages fit the budget
# never looks at the folder: with TMPDIR naming a folder that does not
# exist, a plain file in its place, or a folder nobody may write, every
# word list of the fixture folder writes the same bytes as with a
# temporary folder that works, exits 0, says nothing on standard error,
# and leaves nothing in the folder.

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
fixtures="$SOURCE_DIR/tests/system/fixtures/concord"

if ! command -v setsid >/dev/null; then
  echo "SKIP: setsid is missing, so concord cannot be run without a terminal"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/concord-tmpdir-XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cp "$fixtures/text.txt" "$work/text.txt"
mkdir "$work/good" "$work/locked" "$work/cache"
chmod 500 "$work/locked"
: >"$work/plain"

folders=("$work/good" "$work/missing" "$work/plain" "$work/locked")
cases=0
for input in "$fixtures"/*.in; do
  name=$(basename "$input" .in)
  for folder in "${folders[@]}"; do
    label="$name, TMPDIR $(basename "$folder")"
    (cd "$work" && XDG_CACHE_HOME="$work/cache" TMPDIR=$folder timeout 60 \
      setsid -w "$CONCORD_BIN" text.txt <"$input" >"$work/actual" 2>"$work/stderr")
    code=$?
    if [[ $code != 0 ]]; then fail "$label: exit code $code"; fi
    if ! cmp -s "$fixtures/$name.out" "$work/actual"; then
      fail "$label: standard output differs from $name.out"
    fi
    if [[ -s $work/stderr ]]; then fail "$label: wrote \"$(head -c 200 "$work/stderr")\""; fi
    cases=$((cases + 1))
  done
done
for folder in "$work/good" "$work/locked"; do
  if [[ -n $(ls -A "$folder") ]]; then fail "files left in $(basename "$folder")"; fi
done
if ((cases < 8)); then fail "only $cases runs: the fixtures are missing"; fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "concord with a temporary folder that cannot be used: all $cases runs as with one that can"
