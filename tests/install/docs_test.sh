#!/usr/bin/env bash
# The README and the man pages against the code: the numbers the README
# states are those the code defines (the pages, the blocks, the limits, the
# size of text from which the index file is offered), its `?` wildcard works
# as it says, every folder of the repository is named in its layout, every
# option of --help is in the README and in the man page, every key of the
# README's table is in folio(1), and groff finds nothing to warn about in
# the man pages.

set -u
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
readme=$SOURCE_DIR/README.md
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
command -v groff >/dev/null || { echo "FAIL: groff is not installed (tests/run installs it)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/folio-docs-XXXXXX")
trap 'rm -rf "$work"' EXIT

# constant FILE NAME: the value of "constexpr int NAME = VALUE;" in FILE.
constant() {
  local value
  value=$(sed -nE "s/^ *constexpr int $2 = ([0-9]+);.*/\\1/p" "$SOURCE_DIR/$1")
  [[ -n $value ]] || fail "no constant $2 in $1"
  echo "${value:-0}"
}
# grouped N: N with a comma between groups of three digits, as the README
# writes it.
grouped() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }
# mentions NAME TEXT: the README holds the text.
mentions() { grep -qF -- "$2" "$readme" || fail "the README does not say \"$2\" ($1)"; }

lines_per_page=$(constant store/paged_text.h kLinesPerPage)
pages_per_block=$(constant store/paged_text.h kPagesPerBlock)
max_blocks=$(constant store/paged_text.h kMaxBlocks)
row_length=$(constant store/paged_text.h kRowLength)
smallest_offered=$(constant store/index_file.cpp kSmallestOffered)
history_depth=$(constant pager/pager.h kHistoryDepth)
column_step=$(constant pager/pager.h kColumnStep)
lines_per_block=$((lines_per_page * pages_per_block))
# The offer comes once the pass has begun block kSmallestOffered, that is
# after the last line of the block before it.
offered_from=$(((smallest_offered - 1) * lines_per_block))

mentions "lines a page" "pages of $lines_per_page lines"
mentions "lines a block" "block of $lines_per_block lines ($pages_per_block pages)"
# The README's lines break anywhere: this one is looked for in its text
# joined into one line.
grep -qF "$(grouped "$offered_from") lines or more" <(tr '\n' ' ' <"$readme") ||
  fail "the README does not say the index file is offered from $(grouped "$offered_from") lines"
mentions "the line limit" "$(grouped $((max_blocks * lines_per_block))) lines"
mentions "the block limit" "$max_blocks blocks of $lines_per_block"
mentions "the row length" "first $row_length characters"
mentions "the history" "history of $history_depth"
mentions "the sideways step" "steps of $column_step columns"
# The man pages say the same limits.
for page in folio concord; do
  grep -qF "$(grouped $((max_blocks * lines_per_block))) lines" "$SOURCE_DIR/man/$page.1" ||
    fail "$page.1 does not state the line limit"
  grep -qF "$row_length characters" "$SOURCE_DIR/man/$page.1" || fail "$page.1 does not state the row length"
done
grep -qF "$(grouped "$offered_from") lines or more" "$SOURCE_DIR/man/folio.1" ||
  fail "folio.1 does not say from how many lines the index file is offered"

# The ? wildcard, as the README has it: any one character, in a word of
# concord. On a book of 30 lines, k?wi stands on page 1 (kiwi) and page 2
# (kawi), and not where the characters are not there (kwi).
{
  for ((n = 1; n <= 30; n++)); do
    case $n in
      3) echo "a kiwi here" ;;
      27) echo "a kawi there" ;;
      28) echo "a kwi nowhere" ;;
      *) echo "line $n" ;;
    esac
  done
} >"$work/book.txt"
mentions "the wildcard" 'a `?` in the word
  matches any one character'
got=$(cd "$work" && printf 'k?wi\n' | "$CONCORD_BIN" --plain book.txt 2>&1)
[[ $got == "k?wi: 1, 2" ]] || fail "concord's ? does not match one character: \"$got\""

# Every folder of the repository is named in the layout, as `name/`.
if git -C "$SOURCE_DIR" rev-parse >/dev/null 2>&1; then
  folders=$(git -C "$SOURCE_DIR" ls-files | grep / | cut -d/ -f1 | sort -u)
else
  folders=$(cd "$SOURCE_DIR" && find . -mindepth 1 -maxdepth 1 -type d ! -name '.git' ! -name 'build*' | sed 's|^\./||' | sort)
fi
layout=$(sed -n '/^## Layout/,/^## /p' "$readme")
for folder in $folders; do
  grep -qF "\`$folder/\`" <<<"$layout" || fail "the README's layout does not name $folder/"
done

# Every option that --help lists is in the README and in the man page.
for program in folio concord; do
  binary=$FOLIO_BIN
  [[ $program == concord ]] && binary=$CONCORD_BIN
  options=$("$binary" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  [[ -n $options ]] || fail "$program --help lists no option"
  for option in $options; do
    man_form=${option//-/\\-}
    grep -qF -- "$man_form" "$SOURCE_DIR/man/$program.1" || fail "$program.1 does not document $option"
    case $option in
      --help | --version) ;;
      *) grep -qF -- "$option" "$readme" || fail "the README does not name $program's $option" ;;
    esac
  done
done

# Every key of the README's table is in folio(1).
keys=$(sed -n '/^## Keys of folio/,/^## /p' "$readme" | grep '^| ' | sed 1d | cut -d'|' -f2 |
  tr ',()' '   ' | tr ' ' '\n' | grep -vxE '|or|digits|---' | sort -u)
[[ $(wc -w <<<"$keys") -ge 15 ]] || fail "the README's key table gave only: $keys"
for key in $keys; do
  grep -qE "(^|[ \"])\\.?(B|BR|TP)? *\"?$key\"?( |$|,|\\\\)" "$SOURCE_DIR/man/folio.1" ||
    grep -qwF -- "$key" "$SOURCE_DIR/man/folio.1" || fail "folio.1 does not name the key $key"
done

# groff finds nothing to warn about.
for page in folio concord; do
  warnings=$(groff -man -ww -z "$SOURCE_DIR/man/$page.1" 2>&1)
  [[ -z $warnings ]] || fail "groff warns on $page.1: $warnings"
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "README and man pages: all checks passed"
