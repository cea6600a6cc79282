#!/usr/bin/env bash
# The command lines of both programs as a table: for each, the exit code,
# standard output and standard error, once with standard output a file and
# once with it the terminal (under tmux). Standard error goes to a file
# both times, so that it is compared byte for byte; the screen is compared
# where standard output is the terminal. A missing file, a folder, a file
# that may not be read (as an unprivileged user: the tests may run as
# root), an empty file, no file name (with standard input the terminal, and
# not), folio's - for standard input, -h, -V, --bogus, --, --plain, --ranges
# and --words, and a file name holding an escape sequence.

set -u
: "${FOLIO_BIN:?FOLIO_BIN must name the built folio}"
: "${CONCORD_BIN:?CONCORD_BIN must name the built concord}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
source "$SOURCE_DIR/tests/system/tmux_lib.sh"
tmux_setup
if [[ $(id -u) == 0 ]] && ! command -v setpriv >/dev/null; then
  echo "SKIP: running as root without setpriv, so a file cannot be made unreadable"
  exit 77
fi

# The files, readable by the unprivileged user the permission case runs as.
chmod 755 "$work"
cp "$SOURCE_DIR/tests/system/fixtures/concord/text.txt" "$work/book.txt"
cp "$work/book.txt" "$work/-h"
: >"$work/empty.txt"
mkdir "$work/folder"
cp "$work/book.txt" "$work/locked.txt"
chmod 000 "$work/locked.txt"
printf 'apple\r\nquince\r\n\r\nEND\r\n' >"$work/words.txt"
printf 'apple\nquince\n\n' >"$work/list.txt"
ln -s "$FOLIO_BIN" "$work/folio"
ln -s "$CONCORD_BIN" "$work/concord"
version=$("$CONCORD_BIN" --version)
version=${version#Concord }
# As an unprivileged user when the tests run as root, where no permission
# bites.
# A short wrapper, so that the command line stays on one row of the pane.
if [[ $(id -u) == 0 ]]; then
  printf '%s\n' 'exec setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"' >"$work/nobody.sh"
else
  printf '%s\n' 'exec "$@"' >"$work/nobody.sh"
fi
unprivileged=(sh nobody.sh)

# The runner in the pane: standard input from in (the terminal when there
# is no in), standard error to err, standard output to out or the
# terminal.
cat >"$work/case.sh" <<'SCRIPT'
mode=$1
shift
[ -e in ] && exec <in
if [ "$mode" = file ]; then
  "$@" >out 2>err
else
  "$@" 2>err
fi
SCRIPT

usage_lf=$(tr -d '\r' <"$SOURCE_DIR/tests/system/fixtures/concord/usage.out")$'\n'
folio_usage_lf=$'Syntax  : Folio filename \n\n          filename  = ASCII file to read. \n                      any number of lines.\n                      128 char. per line max.\n'
# bad PROGRAM MESSAGE [OPERANDS]: the message, the short usage and the hint.
bad() { printf "%s: %s\nUsage: %s [OPTION]... %s\nTry '%s --help' for more information.\n" "$1" "$2" "$1" "${3:-FILE}" "$1"; }

# The table. Each row: a name; the standard input (a file of the work
# folder, - for an empty one, or tty for the terminal); the exit code; standard output when it is a file; standard
# error when standard output is a file; standard error when it is the
# terminal (= for the same); the first row the screen shows below the
# command line when standard output is the terminal (- for no check, "" for
# nothing); keys to type once the screen shows a text (- for none); then
# the command line. A value that starts with ~ is a pattern.
rows=()
row() { rows+=("$(printf '%q ' "$@")"); }
nf=$'concord: missing.txt: No such file or directory\n'
row "concord: missing file" - 1 "" "$nf" = "ERROR! File not found." - ./concord missing.txt
row "concord: a folder" - 1 "" $'concord: folder: Is a directory\n' = "ERROR! File not found." - ./concord folder
row "concord: no permission" - 1 "" $'concord: locked.txt: Permission denied\n' = "ERROR! Unexpected file error." - \
  "${unprivileged[@]}" ./concord locked.txt
row "concord: empty file" - 1 "" $'concord: empty.txt: Empty file\n' = "ERROR! Empty file." - ./concord empty.txt
row "concord: no file name" - 1 "" "$usage_lf" "" "Syntax  : Concord filenme [<wordlist] [>output]" - ./concord
# --help starts with the usage as Linux commands write it; the PC's usage
# text is for a start without a file name only.
row "concord: -h" - 0 "~Usage: concord \[OPTION\]... FILE"$'\n'"Options:"$'\n'"*--plain*" "" = \
  "Usage: concord [OPTION]... FILE" - ./concord -h
row "concord: -V" - 0 "Concord $version"$'\n' "" = "Concord $version" - ./concord -V
row "concord: --bogus" - 2 "" "$(bad concord "unknown option '--bogus'")"$'\n' = "" - ./concord --bogus book.txt
row "concord: --words without its value" - 2 "" "$(bad concord "option '--words' needs a value")"$'\n' = "" - \
  ./concord book.txt --words
row "concord: -- then a file named -h" words.txt 0 $'\r\napple, 2, 15\r\nquince, 10, 11\r\n\r\nEND' "" = - - \
  ./concord -- -h
row "concord: --plain" words.txt 0 $'apple: 2, 15\nquince: 10, 11\n' "" = - - ./concord --plain book.txt
row "concord: --ranges" words.txt 0 $'\r\napple, 2, 15\r\nquince, 10-11\r\n\r\nEND' "" = - - ./concord --ranges book.txt
row "concord: --words, --plain, --ranges" - 0 $'apple: 2, 15\nquince: 10-11\n' "" = - - \
  ./concord --plain --ranges --words list.txt book.txt
row "concord: --words=FILE missing" - 1 "" $'concord: nowhere.txt: No such file or directory\n' = \
  "ERROR! File not found." - ./concord --words=nowhere.txt book.txt
row "concord: a name holding an escape sequence" - 1 "" $'concord: evil^[[2J^[]0;x^G.txt: No such file or directory\n' = \
  "ERROR! File not found." - ./concord $'evil\e[2J\e]0;x\a.txt'
row "folio: missing file" - 1 "" $'folio: missing.txt: No such file or directory\n' = "ERROR! File not found." - ./folio missing.txt
row "folio: a folder" - 1 "" $'folio: folder: Is a directory\n' = "ERROR! File not found." - ./folio folder
row "folio: no permission" - 1 "" $'folio: locked.txt: Permission denied\n' = "ERROR! Unexpected file error." - \
  "${unprivileged[@]}" ./folio locked.txt
row "folio: empty file" - 1 "" $'folio: empty.txt: Empty file\n' = "ERROR! Empty file." - ./folio empty.txt
row "folio: no file name" tty 1 "" "$folio_usage_lf" "" "Syntax  : Folio filename" - ./folio
# With standard input not the terminal, no name (or -) reads it as the
# text: an empty one ends folio quietly, as nothing to read
# (git log --author=nobody | folio).
row "folio: no file name, standard input empty" - 0 "" "" = "" - ./folio
row "folio: - reads standard input" list.txt 0 "" "" = - "quince" ./folio -
row "folio: -h" - 0 "~Usage: folio \[OPTION\]... \[+N | +/TEXT\] \[FILE\]"$'\n'"Options:"$'\n'"*--help*standard input*" "" = \
  "Usage: folio [OPTION]... [+N | +/TEXT] [FILE]" - ./folio -h
row "folio: -V" - 0 "Folio $version"$'\n' "" = "Folio $version" - ./folio -V
row "folio: --bogus" - 2 "" "$(bad folio "unknown option '--bogus'" "[+N | +/TEXT] [FILE]")"$'\n' = "" - ./folio --bogus book.txt
row "folio: --tabs out of range" - 2 "" \
  "$(bad folio "invalid tab stop '200': a number from 0 to 128" "[+N | +/TEXT] [FILE]")"$'\n' = "" - ./folio --tabs=200 book.txt
row "folio: -- then a file named -h" - 0 "" "" = - "Filler line 0001" ./folio -- -h
row "folio: a name holding an escape sequence" - 1 "" $'folio: ^[[31mred: No such file or directory\n' = \
  "ERROR! File not found." - ./folio $'\e[31mred'

# same EXPECTED ACTUAL: exact, or the pattern after ~.
same() {
  if [[ $1 == "~"* ]]; then
    [[ $2 == ${1#\~} ]]
  else
    [[ $2 == "$1" ]]
  fi
}
shown() { od -An -c <<<"$1" | tr -s ' \n' ' ' | head -c 240; }

tmux_start 80 25
for entry in "${rows[@]}"; do
  eval "set -- $entry"
  name=$1 input=$2 code=$3 out=$4 err=$5 term_err=$6 screen=$7 keys=$8
  shift 8
  [[ $term_err == "=" ]] && term_err=$err
  case $input in
    -) : >"$work/in" ;;
    tty) rm -f "$work/in" ;;
    *) cp "$work/$input" "$work/in" ;;
  esac
  for mode in file terminal; do
    rm -f "$work/out" "$work/err"
    pane_run_keep sh case.sh "$mode" "$@"
    if [[ $keys != - ]]; then
      # The text shown in the terminal: the program runs until Esc.
      expect_text "$name ($mode)" "$keys" && pane_keys Escape
    fi
    pane_wait_exit 20 || continue
    [[ $exit_code == "$code" ]] || fail "$name ($mode): exit code $exit_code, expected $code"
    modes_unchanged "$name ($mode)"
    got_err=$(cat "$work/err"; echo .)
    got_err=${got_err%.}
    if [[ $mode == file ]]; then
      got_out=$(cat "$work/out"; echo .)
      got_out=${got_out%.}
      same "$out" "$got_out" || fail "$name (file): standard output is \"$(shown "$got_out")\""
      same "$err" "$got_err" || fail "$name (file): standard error is \"$(shown "$got_err")\""
      # With standard output a file, an error leaves the screen as it was.
      if ((code != 0)) && [[ $(after_command) != '$' ]]; then
        fail "$name (file): the screen shows \"$(after_command | head -3)\""
      fi
    else
      same "$term_err" "$got_err" || fail "$name (terminal): standard error is \"$(shown "$got_err")\""
      if [[ $screen != - ]]; then
        first=$(after_command | head -1)
        [[ $first == "$screen" || ( -z $screen && $first == '$' ) ]] ||
          fail "$name (terminal): the screen shows \"$first\" below the command line, expected \"$screen\""
      fi
    fi
  done
done

finish
