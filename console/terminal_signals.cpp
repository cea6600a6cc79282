// A signal can come at any moment, also in the middle of a curses update,
// so a handler may only use async-signal-safe calls: it writes bytes worked
// out in advance, puts the saved modes back with tcsetattr, and sets flags
// that the waits act on. That is why this state is a global of its own and
// not part of the terminal object.

#include "console/terminal_signals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "files/file_primitives.h"
#include "files/temporary_files.h"

namespace {

struct SignalState {
  volatile sig_atomic_t taken = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t leftForStop = 0;
  int ttyFd = -1;
  int wakeFd = -1;
  termios saved{};
  std::array<char, 256> leave{};
  volatile size_t leaveLength = 0;
};

SignalState state;

// The signals after which the program ends: the terminal is restored and the
// signal is raised again with its default action.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH, SIGCONT};
struct sigaction previousActions[std::size(kHandledSignals)];

// Puts the terminal back as the shell had it, once.
bool RestoreTerminal() {
  if (!state.taken) return false;
  state.taken = 0;
  WriteAll(state.ttyFd, state.leave.data(), state.leaveLength);
  tcsetattr(state.ttyFd, TCSADRAIN, &state.saved);
  return true;
}

void Wake() {
  char byte = 1;
  ssize_t ignored = write(state.wakeFd, &byte, 1);
  (void)ignored;  // a full pipe wakes the wait as well
}

void SetDefaultAndRaise(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

void OnEndingSignal(int signal) {
  RestoreTerminal();
  // An index file cut short by the signal is not left beside the text,
  // nor the copy of standard input in the temporary folder.
  RemoveTemporaryFiles();
  SetDefaultAndRaise(signal);
}

void InstallHandler(int signal, void (*handler)(int));

// Ctrl+Z: the terminal goes back to the shell, the process stops, and when
// it is continued the waits draw the whole screen again.
void OnStopSignal(int signal) {
  int savedErrno = errno;
  if (RestoreTerminal()) state.leftForStop = 1;
  SetDefaultAndRaise(signal);
  // Here the process has been continued.
  InstallHandler(signal, OnStopSignal);
  state.resumed = 1;
  Wake();
  errno = savedErrno;
}

void OnNoteSignal(int signal) {
  int savedErrno = errno;
  if (signal == SIGWINCH) state.resized = 1;
  if (signal == SIGCONT) state.resumed = 1;
  Wake();
  errno = savedErrno;
}

void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // The rest of the program reads and writes files; a noted signal must not
  // make those calls fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int other : kHandledSignals) sigaddset(&action.sa_mask, other);
  // When the program was started by a script, the shell may take the
  // terminal back (the script stopped first) before the handler has
  // restored it; with SIGTTOU blocked the restore still goes through
  // instead of stopping the process in the middle of it.
  sigaddset(&action.sa_mask, SIGTTOU);
  sigaction(signal, &action, nullptr);
}

bool IsEnding(int signal) {
  return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal) !=
         std::end(kEndingSignals);
}

}  // namespace

void InstallTerminalSignals(int ttyFd, int wakeFd, const termios& saved) {
  state.ttyFd = ttyFd;
  state.wakeFd = wakeFd;
  state.saved = saved;
  for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
    int signal = kHandledSignals[i];
    sigaction(signal, nullptr, &previousActions[i]);
    // nohup and the shells' background jobs ignore some signals on purpose.
    if (previousActions[i].sa_handler == SIG_IGN) continue;
    if (IsEnding(signal)) {
      InstallHandler(signal, OnEndingSignal);
    } else if (signal == SIGTSTP) {
      InstallHandler(signal, OnStopSignal);
    } else {
      InstallHandler(signal, OnNoteSignal);
    }
  }
}

void RemoveTerminalSignals() {
  state.taken = 0;
  for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
    sigaction(kHandledSignals[i], &previousActions[i], nullptr);
  }
}

void SetLeaveBytes(std::string_view bytes) {
  // Not while a handler could be writing them.
  state.taken = 0;
  size_t length = std::min(bytes.size(), state.leave.size());
  std::memcpy(state.leave.data(), bytes.data(), length);
  state.leaveLength = length;
}

void SetTerminalTaken(bool taken) {
  state.taken = taken ? 1 : 0;
}

TerminalEvents TakeTerminalEvents() {
  // Each flag is cleared before it is acted on, so a signal that comes
  // meanwhile is noted again and not lost.
  TerminalEvents events;
  if (state.resized) {
    state.resized = 0;
    events.resized = true;
  }
  if (state.resumed) {
    state.resumed = 0;
    events.resumed = true;
    if (state.leftForStop) {
      state.leftForStop = 0;
      events.leftForStop = true;
    }
  }
  return events;
}
