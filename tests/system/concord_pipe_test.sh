#!/usr/bin/env bash
# Concord on a text that arrives through a pipe: standard input named "-",
# a process substitution and a FIFO named on the command line. Each gives,
# byte for byte, the page lists of the same text read from a file, in the
# default layout, with --plain and --ranges, and as the vocabulary; the
# text is longer than a pipe holds, with words on its last page, so a copy
# cut short would show. Standard input taken for the text without --words
# is refused as a command line that cannot be used; an empty input is an
# empty file; an input that cannot be read is a read error. Nothing is left
# behind: no index file beside the text, no cache entry, no copy in TMPDIR,
# also after a signal ends concord while it reads. All runs have no
# terminal (setsid).

set -u
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"

if ! command -v setsid >/dev/null; then
  echo "SKIP: setsid is missing, so concord cannot be run without a terminal"
  exit 77
fi

outer_tmp=${TMPDIR:-/tmp}
work=$(mktemp -d "$outer_tmp/concord-pipe-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cd "$work" || exit 1
mkdir tmp cache
# Every run keeps its copy here and may keep tables in the cache here, so
# that what is left behind can be seen.
export TMPDIR=$work/tmp XDG_CACHE_HOME=$work/cache FOLIO_INDEX=cache
unset CONCORD FOLIO XDG_CONFIG_HOME
export HOME=$work

# A book of 3,000 lines (13 blocks, 125 pages, some 120 KB: more than a
# pipe holds), CR LF, with kiwi on lines 7 and 2,990 (pages 1 and 125),
# "pear tree" on lines 30 to 80 (pages 2 to 4), and a CP437 word (é is
# byte 130) on line 1,500 (page 63).
for ((n = 1; n <= 3000; n++)); do
  case $n in
    7 | 2990) printf 'A kiwi stands on line %04d.\r\n' "$n" ;;
    1500) printf 'Un caf\x82 on line %04d.\r\n' "$n" ;;
    *) if ((n >= 30 && n <= 80)); then
      printf 'The pear tree of line %04d.\r\n' "$n"
    else
      printf 'Line %04d of the generated book.\r\n' "$n"
    fi ;;
  esac
done >book.txt
printf 'kiwi\npear tree\ncaf\x82\nk?wi\nmissing\n\nline\n' >words
printf 'kiwi\r\npear tree\r\ncaf\x82\r\nEND\r\n' >typed

# concord_to NAME INPUT [ARGUMENT...]: concord, with no terminal, its
# standard input from the file INPUT, its output in NAME.out, its errors
# in NAME.err and its exit code in NAME.code.
concord_to() {
  local name=$1 input=$2
  shift 2
  setsid -w "$CONCORD_BIN" "$@" <"$input" >"$name.out" 2>"$name.err"
  echo $? >"$name.code"
}
# same_as_file NAME EXPECTED: the run NAME ended with 0, said nothing on
# standard error, and wrote what EXPECTED (the same options on the file)
# wrote.
same_as_file() {
  local name=$1 expected=$2
  [[ $(cat "$name.code") == 0 ]] || fail "$name: exit code $(cat "$name.code"): $(cat "$name.err")"
  [[ -s $name.err ]] && fail "$name: standard error says: $(cat "$name.err")"
  cmp -s "$expected.out" "$name.out" ||
    fail "$name: not the page lists of the file: $(cmp "$expected.out" "$name.out" 2>&1)"
}

# The page lists of the file, for each layout; they must be real ones.
concord_to file.plain words --plain --words words book.txt
concord_to file.ranges words --plain --ranges --words words book.txt
concord_to file.default typed book.txt
concord_to file.vocabulary /dev/null --vocabulary book.txt
grep -qx 'kiwi: 1, 125' file.plain.out || fail "the file's own page lists are wrong: $(cat file.plain.out)"
grep -qx 'pear tree: 2-4' file.ranges.out || fail "the file's --ranges lists are wrong: $(cat file.ranges.out)"
rm -rf cache/*

# Each case: a name, the layout (whose file run it matches), and the
# command after concord, run by bash in the work folder with its standard
# input as the command says.
cases=(
  "stdin-plain|plain|cat book.txt | setsid -w \$C - --plain --words words"
  "stdin-ranges|ranges|cat book.txt | setsid -w \$C --plain --ranges --words words -"
  "stdin-default|default|cat book.txt | setsid -w \$C --words typed -"
  "stdin-from-file|plain|setsid -w \$C - --plain --words words < book.txt"
  "stdin-vocabulary|vocabulary|cat book.txt | setsid -w \$C --vocabulary -"
  "substitution-plain|plain|setsid -w \$C --plain --words words <(cat book.txt)"
  "substitution-words-on-stdin|default|setsid -w \$C <(cat book.txt) < typed"
  "fifo|plain|{ cat book.txt > fifo & } ; setsid -w \$C --plain --words words fifo"
  "slow-pipe|plain|{ head -c 1000 book.txt; sleep 1; tail -c +1001 book.txt; } | setsid -w \$C - --plain --words words"
)
mkfifo fifo
for entry in "${cases[@]}"; do
  IFS='|' read -r name layout command <<<"$entry"
  C=$CONCORD_BIN bash -c "$command" >"$name.out" 2>"$name.err"
  echo $? >"$name.code"
  same_as_file "$name" "file.$layout"
done

# Nothing is left behind by any of them: no copy, no cache entry, no index
# file beside the text.
leftover=$(find tmp cache -mindepth 1)
[[ -z $leftover ]] || fail "files were left behind: $leftover"
ls ./*.NDX >/dev/null 2>&1 && fail "an index file was written: $(ls ./*.NDX)"

# Standard input as the text, without --words, leaves no place for the
# words: exit code 2, said on standard error, nothing on standard output.
concord_to dash-alone book.txt -
[[ $(cat dash-alone.code) == 2 ]] || fail "- without --words: exit code $(cat dash-alone.code)"
grep -qF -- "--words" dash-alone.err || fail "- without --words does not say what to give: $(cat dash-alone.err)"
grep -qF "Try 'concord --help'" dash-alone.err || fail "- without --words gives no usage: $(cat dash-alone.err)"
[[ -s dash-alone.out ]] && fail "- without --words wrote: $(cat dash-alone.out)"
# The reports that read no words need none.
concord_to dash-entries /dev/null --entries=words - <book.txt
[[ $(cat dash-entries.code) == 2 ]] && fail "--entries with - was refused: $(cat dash-entries.err)"

# The errors: each as an input, the exit code, and what standard error
# must say; standard output stays empty.
: >empty.txt
mkdir folder
errors=(
  "empty-stdin|empty.txt|1|concord: (standard input): Empty file"
  "unreadable-stdin|folder|1|concord: (standard input): Read error: Is a directory"
)
for entry in "${errors[@]}"; do
  IFS='|' read -r name input code said <<<"$entry"
  concord_to "$name" "$input" --plain --words words -
  [[ $(cat "$name.code") == "$code" ]] || fail "$name: exit code $(cat "$name.code"), not $code"
  grep -qxF "$said" "$name.err" || fail "$name: standard error says \"$(cat "$name.err")\", not \"$said\""
  [[ -s $name.out ]] && fail "$name: standard output holds: $(cat "$name.out")"
done
# An empty input is told as an empty file is.
concord_to empty-file /dev/null --plain --words words empty.txt
[[ $(cat empty-file.code) == $(cat empty-stdin.code) ]] ||
  fail "an empty file and empty standard input end differently"
: | setsid -w "$CONCORD_BIN" --plain --words words <(:) >empty-pipe.out 2>empty-pipe.err
code=$?
[[ $code == 1 ]] || fail "an empty process substitution: exit code $code"
grep -qF ": Empty file" empty-pipe.err || fail "an empty process substitution says: $(cat empty-pipe.err)"

# A signal while concord reads a pipe that is still open: it ends by the
# signal, and its copy is gone with it.
exec 7<>fifo
setsid "$CONCORD_BIN" --plain --words words fifo >signal.out 2>signal.err &
pid=$!
head -c 5000 book.txt >&7
for ((i = 0; i < 50; i++)); do
  [[ -n $(find /proc/$pid/fd -lname "$work/tmp/*" 2>/dev/null) ]] && break
  [[ -n $(ls /proc/$pid/fd 2>/dev/null) ]] || break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
code=$?
exec 7>&-
[[ $code == $((128 + 15)) ]] || fail "concord did not end by SIGTERM: exit code $code"
leftover=$(find tmp -mindepth 1)
[[ -z $leftover ]] || fail "the copy was left behind after SIGTERM: $leftover"

# In a terminal: standard input that is the terminal is not taken for the
# text, and a text from a pipe shows on the terminal as the file does.
if command -v tmux >/dev/null; then
  socket=$(mktemp -u "$outer_tmp/concord-pipe-tmux-XXXXXX")
  tmx() { tmux -S "$socket" "$@"; }
  trap 'tmx kill-server 2>/dev/null; rm -f "$socket"; rm -rf "$work"' EXIT
  tmx new-session -d -x 80 -y 25 -s pipe "env -u TMUX bash --norc --noprofile"
  # on_terminal NAME COMMAND: the command in the cleared pane, its screen
  # when it has ended (the exit code on the line "code=N NAME") in
  # NAME.screen, the name taken off that line.
  on_terminal() {
    local name=$1
    tmx send-keys -t pipe "clear; cd '$work' && C='$CONCORD_BIN' && $2; echo code=\$? $name" Enter
    for ((i = 0; i < 100; i++)); do
      tmx capture-pane -p -t pipe | grep -qx "code=[0-9]* $name" && break
      sleep 0.1
    done
    tmx capture-pane -p -t pipe | sed "s/^\(code=[0-9]*\) $name\$/\1/" >"$name.screen"
  }
  on_terminal tty-text '$C --plain --words words -'
  grep -qx 'code=1' tty-text.screen || fail "a terminal as the text: $(cat tty-text.screen)"
  grep -qxF 'concord: standard input is a terminal: name a file to read' tty-text.screen ||
    fail "a terminal as the text is not told: $(cat tty-text.screen)"
  on_terminal tty-file '$C --plain --words words book.txt'
  on_terminal tty-pipe 'cat book.txt | $C --plain --words words -'
  grep -qx 'code=0' tty-pipe.screen || fail "a pipe on the terminal: $(cat tty-pipe.screen)"
  grep -qF 'Concord' tty-file.screen || fail "the file on the terminal: $(cat tty-file.screen)"
  cmp -s tty-file.screen tty-pipe.screen ||
    fail "a pipe on the terminal does not show as the file: $(diff tty-file.screen tty-pipe.screen)"
else
  echo "note: tmux is missing, so concord is not run on a terminal"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
