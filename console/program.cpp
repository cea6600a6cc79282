#include "console/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "console/messages.h"
#include "console/terminal.h"
#include "files/file_primitives.h"
#include "text/ascii.h"

namespace {

// Straight to a standard handle: these lines are written when the console
// is not set up, or no longer.
void WriteToHandle(int fd, std::string_view text) {
  WriteAll(fd, text.data(), text.size());
}

// "folio: write error: No space left on device" on standard error, for an
// output that failed; nothing for a pipe whose reader has gone, as the
// commands of a pipeline end quietly then.
void ReportWriteError(const ProgramInfo& info, int error) {
  if (error == EPIPE) return;
  WriteToHandle(2, CommandName(info) + ": write error: " + std::strerror(error) + "\n");
}

// What --help and --version write straight to standard output, before the
// console is set up. A write that fails makes the run fail, as any output
// of the programs does.
class DirectOutput {
 public:
  void Line(const std::string& text) {
    const std::string line = text + "\n";
    if (error_ == 0 && !WriteAll(1, line.data(), line.size())) error_ = errno;
  }
  // The exit code: 0 when everything was written.
  int End(const ProgramInfo& info) const {
    if (error_ == 0) return 0;
    ReportWriteError(info, error_);
    return 1;
  }

 private:
  int error_ = 0;
};

// A standard handle that the program was started without (closed by the
// shell, as by <&- or >&-) would be handed out by the next open: the text
// would become standard input and be read as the word list, or the
// terminal standard output. Each such handle is taken by /dev/null opened
// for reading only, so that a read of it ends at once and a write fails,
// as they would on the closed handle.
void TakeClosedStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free handle is the one just found closed.
    const int opened = open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

std::string CommandName(const ProgramInfo& info) {
  if (!info.command.empty()) return info.command;
  std::string name = info.name;
  for (char& c : name) c = AsciiLower(c);
  return name;
}

std::string ShortUsage(const ProgramInfo& info) {
  return "Usage: " + CommandName(info) + " [OPTION]... " + info.synopsis;
}

namespace {

std::string BadCommandLineText(const ProgramInfo& info, const std::string& message) {
  const std::string command = CommandName(info);
  return command + ": " + ShowableName(message) + "\n" + ShortUsage(info) + "\nTry '" + command +
         " --help' for more information.\n";
}

// Writes --help's text to standard output; gives the exit code. The usage
// as Linux commands write it comes first; the PC's usage text is for a
// start without a file name.
int WriteHelp(const ProgramInfo& info) {
  DirectOutput out;
  out.Line(ShortUsage(info) + "\nOptions:");
  for (const std::string& text : OptionHelpLines(info.options)) out.Line(text);
  for (const std::string& text : info.helpNotes) out.Line(text);
  if (!info.defaults.program.empty()) {
    out.Line("Default options: $" + info.defaults.variable +
             ", ~/.config/folio/config; the command line wins.");
  }
  return out.End(info);
}

}  // namespace

void BadCommandLine(const ProgramInfo& info, const std::string& message) {
  throw ProgramExit{kExitBadCommandLine, BadCommandLineText(info, message)};
}

int RunConsoleProgram(int argc, const char* const* argv, const ProgramInfo& info,
                      const std::function<void(Console&, const CommandLine& line)>& body) {
  TakeClosedStandardHandles();
  CommandLine line;
  std::string parseError;
  // The defaults first, so that the command line wins over them.
  if (!info.defaults.program.empty() &&
      !ReadDefaultOptions(info.defaults, info.options, line, parseError)) {
    WriteToHandle(2, BadCommandLineText(info, parseError));
    return kExitBadCommandLine;
  }
  if (!ParseCommandLine(argc, argv, info.options, line, parseError)) {
    WriteToHandle(2, BadCommandLineText(info, parseError));
    return kExitBadCommandLine;
  }
  if (line.Has("help")) return WriteHelp(info);
  if (line.Has("version")) {
    DirectOutput out;
    out.Line(info.name + " " FOLIO_VERSION);
    return out.End(info);
  }

  // A pipe whose reader has gone would end the program at once by SIGPIPE,
  // with the terminal left in the program's modes. Ignored, the signal
  // comes back as the error of the write, which ends the run the usual
  // way; the frame then ends the program by the signal after all, unless
  // whoever started it ignores the signal too.
  struct sigaction ignorePipe = {};
  struct sigaction startPipe = {};
  ignorePipe.sa_handler = SIG_IGN;
  sigemptyset(&ignorePipe.sa_mask);
  sigaction(SIGPIPE, &ignorePipe, &startPipe);

  // The console is large; it lives on the heap for the whole run.
  auto console = std::make_unique<Console>();
  console->command = CommandName(info);
  console->io.inIsTerminal = isatty(console->io.inFd) == 1;
  console->io.outIsTerminal = isatty(console->io.outFd) == 1;

  std::string error;
  std::unique_ptr<Terminal> terminal;
  if (!info.usesTerminal ||
      info.usesTerminal(line, console->io.inIsTerminal, console->io.outIsTerminal)) {
    terminal = OpenTerminal(&error, info.terminal);
  }
  if (terminal == nullptr && info.needsTerminal) {
    if (info.checkWithoutTerminal) {
      try {
        info.checkWithoutTerminal(*console, line);
      } catch (const ProgramExit& exit) {
        WriteToHandle(2, exit.errorText);
        return exit.code;
      }
    }
    // The reason may quote the environment (the terminal type): shown, not sent.
    WriteToHandle(2, console->command + ": " + ShowableName(error) + "\n");
    return 1;
  }
  console->terminal = terminal.get();

  int code = 0;
  std::string failure;
  std::string errorText;
  try {
    body(*console, line);
  } catch (const ProgramExit& exit) {
    code = exit.code;
    errorText = exit.errorText;
  } catch (const std::exception& exception) {
    failure = exception.what();
    code = 1;
  } catch (...) {
    failure = "unexpected failure";
    code = 1;
  }

  // A screen that curses showed is always left readable; one that was never
  // shown is left when standard output went through it, so that an error
  // text written there reaches the terminal.
  CloseTerminal(terminal.get(), console->screen, console->io.outIsTerminal, console->keptOutput,
                console->textEncoding);
  WriteToHandle(2, errorText);
  if (!failure.empty()) WriteToHandle(2, console->command + ": " + ShowableName(failure) + "\n");
  const int outError = console->io.outError;
  if (outError == EPIPE && startPipe.sa_handler != SIG_IGN) {
    // Output into a pipe that no one reads any more ends a program quietly,
    // by the signal, as a shell expects of the commands of a pipeline.
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    raise(SIGPIPE);
  } else if (outError != 0) {
    ReportWriteError(info, outError);
  }
  return code;
}
