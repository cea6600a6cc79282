# Helpers for the tests that run the programs in a real terminal: a private
# tmux server whose one pane holds an interactive shell, commands run in it
# as a user would type them, and the screen read back with capture-pane.
#
# Source this file, then call tmux_setup once. Everything it makes (a work
# folder, the tmux server) is removed when the test script exits, however it
# exits.
#
#   tmux_setup                  skips the test (exit 77) when tmux is missing
#   tmux_start COLS ROWS [TERM] a new pane of that size with a shell in $work
#   pane_run COMMAND...         runs the command in the cleared pane; the
#                               terminal modes before and after it and its
#                               exit code are kept by a small wrapper
#   pane_run_keep COMMAND...    the same with the command line left on row 1
#   pane_wait_exit [SECONDS]    waits for the command to end; sets exit_code
#   wait_for_text TEXT [SECONDS] waits until the screen shows the text
#   pane_screen                 the screen as text, one line per row
#   pane_row N                  row N (from 1) of the screen
#   after_command               the rows below the command line
#   pane_cells N                row N as "character fg bg flags" per cell
#   underlined_rows             the rows that show underlined characters
#   modes_unchanged NAME        checks the modes before and after are equal
#   check / fail / finish       counting of failures; finish ends the test

# Programs' text and the screen read back are UTF-8.
export LC_ALL=C.UTF-8
unset TMUX

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# check NAME COMMAND...: runs the command and fails with the name when it
# does not succeed.
check() {
  local name=$1
  shift
  if ! "$@"; then fail "$name"; fi
}
# matches TEXT REGEX: for check, as [[ =~ ]] cannot be passed as a command.
matches() { [[ $1 =~ $2 ]]; }
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

tmux_setup() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed, so there is no terminal to run the programs in"
    exit 77
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/folio-tmux-XXXXXX")
  tmux_socket=
  trap tmux_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # The wrapper that every command in the pane runs under: it keeps the
  # terminal modes before and after the command, and the command's exit
  # code, where the test can read them. It handles Ctrl+C itself (without
  # ignoring it, which the command would inherit) so that it lives to take
  # the modes after the command has died of it.
  # The files go to the shell's folder, the work folder, so that command
  # lines stay short and fit on one row.
  cat >"$work/run.sh" <<'EOF'
trap ':' INT QUIT
stty -g >modes.before
"$@"
code=$?
stty -g >modes.after
echo "$code" >exit.tmp && mv exit.tmp exit
EOF
}

tmux_cleanup() {
  [[ -n $tmux_socket ]] && tmux -S "$tmux_socket" kill-server >/dev/null 2>&1
  if [[ -n ${work:-} ]]; then
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
  fi
}

tmx() { tmux -u -S "$tmux_socket" "$@"; }

# tmux_start COLS ROWS [TERM]: ends any earlier server and starts a fresh
# one, on a socket of its own in the work folder (so that nothing is left
# in the system's folders either), with one pane. The shell ends by itself after
# a while, so that not even a killed test leaves a tmux server behind for
# long.
tmux_servers=0
tmux_start() {
  local columns=$1 rows=$2 term=${3:-screen}
  [[ -n $tmux_socket ]] && tmx kill-server >/dev/null 2>&1
  tmux_servers=$((tmux_servers + 1))
  tmux_socket="$work/tmux-$tmux_servers.socket"
  tmx -f /dev/null new-session -d -s test -x "$columns" -y "$rows" -c "$work" \
    env -i PATH="$PATH" HOME="$work" LANG=C.UTF-8 TERM="$term" PS1='$ ' HISTFILE= \
    timeout --foreground 600 bash --norc --noprofile -i
  tmx set-option -g status off
  tmx set-option -g window-size manual
  # A bell in the pane leaves a mark in the work folder.
  tmx set-hook -g alert-bell "run-shell 'touch $work/bell'"
  wait_for_text '$' 10 || fail "the shell in the pane did not start"
}

tmux_resize() { tmx resize-window -t test -x "$1" -y "$2"; }

# pane_type TEXT: types the text and Enter in the pane.
pane_type() {
  tmx send-keys -t test -l "$1"
  tmx send-keys -t test Enter
}

# pane_keys KEY...: presses keys by their tmux names (PageDown, C-z, ...).
pane_keys() { tmx send-keys -t test "$@"; }

# pane_clear: clears the pane and waits until only the prompt is left on it.
pane_clear() {
  local waited=0
  pane_type clear
  until [[ $(pane_screen | tr -d ' \n') == '$' ]]; do
    if ((waited >= 200)); then
      fail "the pane could not be cleared"
      pane_screen | sed 's/^/  | /'
      return 1
    fi
    sleep 0.05
    waited=$((waited + 1))
  done
}

# pane_run COMMAND...: clears the pane and runs the command, so what it
# shows starts on row 1 (the clear wipes the command line itself).
pane_run() {
  rm -f "$work/exit" "$work/modes.before" "$work/modes.after"
  local line
  printf -v line '%q ' sh run.sh "$@"
  pane_type "clear; ${line% }"
}

# pane_run_keep COMMAND...: the same, but the command line stays on row 1,
# so a test sees whether the program left the screen as it was.
pane_run_keep() {
  rm -f "$work/exit" "$work/modes.before" "$work/modes.after"
  local line
  pane_clear
  printf -v line '%q ' sh run.sh "$@"
  pane_type "${line% }"
}

pane_wait_exit() {
  local seconds=${1:-10} waited=0
  exit_code=
  while [[ ! -e $work/exit ]]; do
    if ((waited >= seconds * 20)); then
      fail "the command in the pane did not end within $seconds s"
      pane_screen | sed 's/^/  | /'
      return 1
    fi
    sleep 0.05
    waited=$((waited + 1))
  done
  exit_code=$(cat "$work/exit")
}

pane_screen() { tmx capture-pane -p -t test 2>/dev/null; }

pane_row() { pane_screen | sed -n "$1p"; }

# after_command: the rows below the command line that pane_run_keep typed,
# as the program left them on the normal screen.
after_command() { pane_screen | sed -n '/run\.sh/,$p' | sed 1d; }

# wait_for_text TEXT [SECONDS]: true once the screen shows the text.
wait_for_text() {
  local text=$1 seconds=${2:-10} waited=0
  until pane_screen | grep -qF -- "$text"; do
    if ((waited >= seconds * 20)); then return 1; fi
    sleep 0.05
    waited=$((waited + 1))
  done
}

# wait_for_line TEXT [SECONDS]: true once a row of the screen is exactly
# the text (rows are read without their trailing blanks).
wait_for_line() {
  local text=$1 seconds=${2:-10} waited=0
  until pane_screen | grep -qxF -- "$text"; do
    if ((waited >= seconds * 20)); then return 1; fi
    sleep 0.05
    waited=$((waited + 1))
  done
}

# wait_for_gone TEXT [SECONDS]: true once the screen no longer shows it.
wait_for_gone() {
  local text=$1 seconds=${2:-10} waited=0
  while pane_screen | grep -qF -- "$text"; do
    if ((waited >= seconds * 20)); then return 1; fi
    sleep 0.05
    waited=$((waited + 1))
  done
}

# expect_text NAME TEXT [SECONDS]: fails with the name and shows the screen
# when the text does not appear.
expect_text() {
  if ! wait_for_text "$2" "${3:-10}"; then
    fail "$1: the screen does not show \"$2\""
    pane_screen | sed 's/^/  | /'
    return 1
  fi
}

modes_unchanged() {
  if [[ ! -s $work/modes.before || ! -s $work/modes.after ]]; then
    fail "$1: the terminal modes were not recorded"
  elif ! cmp -s "$work/modes.before" "$work/modes.after"; then
    fail "$1: the terminal modes changed: $(cat "$work/modes.before") -> $(cat "$work/modes.after")"
  fi
}

# pane_cells N: the cells of row N, one line each: the character, the
# foreground and background colour numbers (the terminal's defaults count
# as 7 on 0, light grey on black) and the flags b (bold), k (blink), r
# (reverse) and u (underline).
# capture-pane -e writes a change of colour only where it happens, so the
# colours in force at the start of row N come from the rows above it.
pane_cells() {
  local row=$1 number=0 line rest codes final
  sgr_fg=7 sgr_bg=0 sgr_bold='' sgr_blink='' sgr_reverse='' sgr_underline=''
  while IFS= read -r line; do
    number=$((number + 1))
    if ((number < row)); then
      while [[ $line == *$'\e['* ]]; do
        rest=${line#*$'\e['}
        codes=${rest%%[A-Za-z]*}
        final=${rest:${#codes}:1}
        [[ $final == m ]] && apply_sgr "$codes"
        line=${rest:${#codes}+1}
      done
      continue
    fi
    while [[ -n $line ]]; do
      if [[ $line == $'\e['* ]]; then
        rest=${line#$'\e['}
        codes=${rest%%[A-Za-z]*}
        final=${rest:${#codes}:1}
        [[ $final == m ]] && apply_sgr "$codes"
        line=${rest:${#codes}+1}
        continue
      fi
      printf '%s %d %d %s%s%s%s\n' "${line:0:1}" "$sgr_fg" "$sgr_bg" "$sgr_bold" "$sgr_blink" \
        "$sgr_reverse" "$sgr_underline"
      line=${line:1}
    done
    break
  done < <(tmx capture-pane -p -e -t test)
}

# apply_sgr CODES: one "select graphic rendition" (the numbers between
# "Esc [" and "m") applied to sgr_fg, sgr_bg, sgr_bold, sgr_blink,
# sgr_reverse and sgr_underline.
apply_sgr() {
  local -a parts
  local i code
  IFS=';' read -ra parts <<<"${1:-0}"
  for ((i = 0; i < ${#parts[@]}; i++)); do
    code=$((10#${parts[i]:-0}))
    case $code in
      0) sgr_fg=7 sgr_bg=0 sgr_bold='' sgr_blink='' sgr_reverse='' sgr_underline='' ;;
      1) sgr_bold=b ;;
      22) sgr_bold='' ;;
      5) sgr_blink=k ;;
      25) sgr_blink='' ;;
      7) sgr_reverse=r ;;
      27) sgr_reverse='' ;;
      4) sgr_underline=u ;;
      24) sgr_underline='' ;;
      3[0-7]) sgr_fg=$((code - 30)) ;;
      39) sgr_fg=7 ;;
      4[0-7]) sgr_bg=$((code - 40)) ;;
      49) sgr_bg=0 ;;
      9[0-7]) sgr_fg=$((code - 90 + 8)) ;;
      10[0-7]) sgr_bg=$((code - 100 + 8)) ;;
      38 | 48)
        if [[ ${parts[i + 1]:-} == 5 ]]; then
          if ((code == 38)); then sgr_fg=${parts[i + 2]}; else sgr_bg=${parts[i + 2]}; fi
          i=$((i + 2))
        fi
        ;;
    esac
  done
}

# underlined_rows: the numbers of the rows of the screen that show an
# underlined character, one a line; faster than pane_cells for a whole
# screen, as it reads only the underline.
underlined_rows() {
  tmx capture-pane -p -e -t test | awk '
    BEGIN { esc = sprintf("%c", 27); on = 0 }
    {
      line = $0; seen = 0
      while (length(line) > 0) {
        at = index(line, esc "[")
        text = at == 0 ? line : substr(line, 1, at - 1)
        if (on && length(text) > 0) seen = 1
        if (at == 0) break
        line = substr(line, at + 2)
        match(line, /^[0-9;]*/)
        codes = substr(line, 1, RLENGTH)
        final = substr(line, RLENGTH + 1, 1)
        line = substr(line, RLENGTH + 2)
        if (final != "m") continue
        n = split(codes == "" ? "0" : codes, part, ";")
        for (i = 1; i <= n; i++) {
          code = part[i] + 0
          if (code == 38 || code == 48) { if (part[i + 1] == 5) i += 2; else if (part[i + 1] == 2) i += 4; continue }
          if (code == 0 || code == 24) on = 0
          if (code == 4) on = 1
        }
      }
      if (seen) print NR
    }'
}

# ---- For the fault tests: the program's own process id, rows by pattern.
#
#   pane_run_pid COMMAND...     pane_run_keep, with the command's process id
#                               written to pid in the work folder
#   pane_pid [SECONDS]          waits for that id; sets pid
#   wait_for_row N REGEX [SECONDS] true once row N matches the extended
#                               regular expression
#   expect_row_like NAME N REGEX [SECONDS] fails with the name and shows the
#                               screen when row N does not come to match
#   pane_page                   the page number on row 25 from column 75

pane_run_pid() {
  rm -f "$work/pid"
  # A small shell notes its own id and then becomes the command, so the id
  # is the program's and a signal sent to it reaches only the program.
  [[ -e $work/pid.sh ]] || printf '%s\n' 'echo $$ >pid.tmp && mv pid.tmp pid' 'exec "$@"' >"$work/pid.sh"
  pane_run_keep sh pid.sh "$@"
}

pane_pid() {
  local seconds=${1:-10} waited=0
  pid=
  until [[ -s $work/pid ]]; do
    if ((waited >= seconds * 20)); then
      fail "the command in the pane wrote no process id within $seconds s"
      return 1
    fi
    sleep 0.05
    waited=$((waited + 1))
  done
  pid=$(cat "$work/pid")
}

wait_for_row() {
  local row=$1 pattern=$2 seconds=${3:-10} waited=0
  until pane_row "$row" | grep -Eq -- "$pattern"; do
    if ((waited >= seconds * 20)); then return 1; fi
    sleep 0.05
    waited=$((waited + 1))
  done
}

expect_row_like() {
  if ! wait_for_row "$2" "$3" "${4:-10}"; then
    fail "$1: row $2 is '$(pane_row "$2")', expected /$3/"
    pane_screen | sed 's/^/  | /'
    return 1
  fi
}

pane_page() {
  local row
  row=$(pane_row 25)
  row=${row:74}
  echo "${row// /}"
}
