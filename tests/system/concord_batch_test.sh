#!/usr/bin/env bash
# Concord as a batch tool: a word list on standard input, the page lists on
# standard output, both redirected to files, and no terminal at all (setsid
# starts it in a new session, so there is no /dev/tty to open, as in CI).
# Every output is compared byte for byte with a file written by hand for the
# fixture book in fixtures/concord (see its README for where the words are).

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
fixtures="$SOURCE_DIR/tests/system/fixtures/concord"

if ! command -v setsid >/dev/null; then
  echo "SKIP: setsid is missing, so concord cannot be run without a terminal"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/concord-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run_concord INPUT OUTPUT [ARGUMENT...]: runs concord in the work folder
# with no controlling terminal; its exit code is the result.
run_concord() {
  local input=$1 output=$2
  shift 2
  (cd "$work" && timeout 60 setsid -w "$CONCORD_BIN" "$@" <"$input" >"$output" 2>"$work/stderr")
}

# expect NAME CODE EXPECTED ACTUAL [STDERR]: the exit code, the exact bytes
# of standard output, and of standard error (nothing when not given).
expect() {
  local name=$1 wanted=$2 got=$3 expected=$4 actual=$5 errors=${6:-}
  if [[ $got != "$wanted" ]]; then
    fail "$name: exit code $got, expected $wanted"
  fi
  if ! cmp -s "$expected" "$actual"; then
    fail "$name: standard output differs from $(basename "$expected")"
    echo "  expected: $(od -An -c "$expected" | tr -s ' \n' ' ' | head -c 300)"
    echo "  actual:   $(od -An -c "$actual" | tr -s ' \n' ' ' | head -c 300)"
  fi
  if [[ -z $errors && -s $work/stderr ]]; then
    fail "$name: wrote to standard error: $(head -c 200 "$work/stderr")"
  elif [[ -n $errors ]] && ! cmp -s "$work/stderr" <(printf '%s' "$errors"); then
    fail "$name: standard error is \"$(od -An -c "$work/stderr" | tr -s ' \n' ' ' | head -c 300)\""
  fi
}

cp "$fixtures/text.txt" "$work/text.txt"

# Every word list of the fixture folder against its expected output.
cases=0
for input in "$fixtures"/*.in; do
  name=$(basename "$input" .in)
  run_concord "$input" "$work/$name.actual" text.txt
  expect "$name" 0 $? "$fixtures/$name.out" "$work/$name.actual"
  cases=$((cases + 1))
done
if ((cases < 12)); then
  fail "only $cases word lists found in the fixture folder"
fi

# Linux names: used exactly as typed, and the arguments joined by single
# blanks, so an unquoted name with a blank in it is found.
cp "$fixtures/text.txt" "$work/Sample Book.Txt"
run_concord "$fixtures/worked.in" "$work/blank_name.actual" Sample Book.Txt
expect "unquoted name with a blank" 0 $? "$fixtures/worked.out" "$work/blank_name.actual"
: >"$work/nothing.expected"
run_concord "$fixtures/worked.in" "$work/upper_name.actual" TEXT.TXT
expect "name in other case" 1 $? "$work/nothing.expected" "$work/upper_name.actual" \
  $'concord: TEXT.TXT: No such file or directory\n'

# The error exits with standard output redirected: nothing of them in the
# page list; the usage lines, or the message that names the file and the
# cause, on standard error with LF line ends; exit code 1. The word list is
# never read.
: >"$work/empty.txt"
usage=$(tr -d '\r' <"$fixtures/usage.out")$'\n'
run_concord "$fixtures/worked.in" "$work/usage.actual"
expect "no argument" 1 $? "$work/nothing.expected" "$work/usage.actual" "$usage"
run_concord "$fixtures/worked.in" "$work/blanks.actual" "  " "	"
expect "blanks and a tab as the argument" 1 $? "$work/nothing.expected" "$work/blanks.actual" "$usage"
run_concord "$fixtures/worked.in" "$work/not_found.actual" missing.txt
expect "missing file" 1 $? "$work/nothing.expected" "$work/not_found.actual" \
  $'concord: missing.txt: No such file or directory\n'
run_concord "$fixtures/worked.in" "$work/empty_file.actual" empty.txt
expect "empty file" 1 $? "$work/nothing.expected" "$work/empty_file.actual" \
  $'concord: empty.txt: Empty file\n'
printf '\r\n' >"$work/empty_list.expected"
run_concord /dev/null "$work/empty_list.actual" text.txt
expect "empty word list" 0 $? "$work/empty_list.expected" "$work/empty_list.actual"

# Concord never writes an index file, nor any other file beside the text.
strays=$(cd "$work" && ls -A | grep -v -e '\.actual$' -e '\.expected$' \
  -e '^text\.txt$' -e '^Sample Book\.Txt$' -e '^empty\.txt$' -e '^stderr$' -e '^nothing\.expected$')
if [[ -n $strays ]]; then
  fail "files appeared beside the text: $strays"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "concord batch runs: all $cases word lists and the error exits as expected"
