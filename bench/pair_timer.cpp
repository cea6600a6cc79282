// pair_timer: times whole processes in pairs, for bench/run. Every command
// is started the same way, through /bin/sh -c, and the commands take turns
// (A B, then B A, ...), so that a change in the load of a shared machine
// falls on all of them alike; each pair gives a ratio of its own.
//
// A command may run on a terminal of its own (a pseudo-terminal of 80 x 25,
// as a reader's), and may be timed until a text first shows on it rather
// than until it ends: the time until a pager shows its first screen. Keys
// are then typed on it until it ends, and that time is not counted.
//
// Each run prints one line: the command's number (from 0), the round, the
// wall time in seconds, the peak memory of the process in KiB, and its exit
// status (its signal number plus 128 when a signal ended it).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: pair_timer [--runs N] [--warmup N] [OPTIONS] -- COMMAND...\n"
    "  Options before a command apply to it:\n"
    "    --tty          run it on a pseudo-terminal of its own, 80 x 25\n"
    "    --until TEXT   time it until TEXT shows on its terminal (implies --tty)\n"
    "    --keys KEYS    then type KEYS on it, one a tenth of a second, again and\n"
    "                   again, until it ends (\\e stands for Esc)\n"
    "  Each command is run through /bin/sh -c, with its input from /dev/null\n"
    "  unless it says otherwise; its output goes where it says.\n";

struct Command {
  std::string line;
  bool tty = false;
  std::string until;
  std::string keys;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "pair_timer: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string Unescape(const std::string& keys) {
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\\' && i + 1 < keys.size() && keys[i + 1] == 'e') {
      out.push_back('\x1b');
      ++i;
    } else {
      out.push_back(keys[i]);
    }
  }
  return out;
}

struct Result {
  double seconds = 0;
  long peakKib = 0;
  int status = 0;
};

int StatusOf(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return 255;
}

// A pseudo-terminal of 80 x 25; gives its side for this process and the
// name of the child's side.
int OpenPseudoTerminal(std::string& slaveName) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("no pseudo-terminal");
  slaveName = ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  return master;
}

// In the child: the standard handles are set up and the command started.
[[noreturn]] void StartCommand(const Command& command, int master, const std::string& slaveName) {
  if (command.tty) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
  } else {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    if (null > 0) close(null);
  }
  execl("/bin/sh", "sh", "-c", command.line.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// What the child's terminal has shown so far, while the text is awaited.
struct Shown {
  std::string text;
  bool seen = false;
};

// Reads what the child has written on its terminal, if it wrote anything,
// and notes the time when the text awaited first shows; false once the
// child has gone, since reading its terminal then fails.
bool ReadTerminal(int master, const Command& command, double start, Shown& shown, Result& result) {
  pollfd ready{master, POLLIN, 0};
  const int got = poll(&ready, 1, 20);
  if (got <= 0 || !(ready.revents & (POLLIN | POLLHUP | POLLERR))) return true;
  char buffer[4096];
  const ssize_t n = read(master, buffer, sizeof buffer);
  if (n > 0 && !shown.seen) {
    shown.text.append(buffer, static_cast<size_t>(n));
    if (shown.text.find(command.until) != std::string::npos) {
      result.seconds = Now() - start;
      shown.seen = true;
    }
  }
  return n > 0;
}

// Reads what the child shows until the text is there (or, without a text,
// until it ends), then types the keys until it ends. True when the child
// has ended and result is complete; false when its terminal failed first.
bool WatchTerminal(const Command& command, pid_t child, int master, double start, Result& result) {
  Shown shown;
  shown.seen = command.until.empty();
  const std::string keys = Unescape(command.keys);
  double lastKeys = 0;
  size_t nextKey = 0;
  for (;;) {
    if (!ReadTerminal(master, command, start, shown, result)) return false;
    int wstatus = 0;
    rusage usage{};
    if (wait4(child, &wstatus, WNOHANG, &usage) == child) {
      if (!shown.seen || command.until.empty()) result.seconds = Now() - start;
      result.status = StatusOf(wstatus);
      result.peakKib = usage.ru_maxrss;
      return true;
    }
    // One key at a time, a tenth of a second apart: a program that
    // throws away keys typed ahead takes the next one.
    if (shown.seen && !keys.empty() && Now() - lastKeys > 0.1) {
      if (write(master, &keys[nextKey], 1) < 0) return false;
      nextKey = (nextKey + 1) % keys.size();
      lastKeys = Now();
    }
    if (Now() - start > 120) kill(-child, SIGKILL);
  }
}

// Runs the command once. On a terminal, the child gets the pseudo-
// terminal's other side as its controlling terminal and standard handles;
// what it writes there is read here, and looked through for the text.
Result RunOnce(const Command& command) {
  int master = -1;
  std::string slaveName;
  if (command.tty) master = OpenPseudoTerminal(slaveName);
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) Fail(std::string("fork: ") + std::strerror(errno));
  if (child == 0) StartCommand(command, master, slaveName);

  Result result;
  if (command.tty) {
    const bool ended = WatchTerminal(command, child, master, start, result);
    close(master);
    if (ended) return result;
  }
  int wstatus = 0;
  rusage usage{};
  wait4(child, &wstatus, 0, &usage);
  if (!command.tty || command.until.empty()) result.seconds = Now() - start;
  result.status = StatusOf(wstatus);
  result.peakKib = usage.ru_maxrss;
  return result;
}

struct Options {
  int runs = 5;
  int warmup = 1;
  std::vector<Command> commands;
  bool help = false;
};

// The options before "--", then the commands with the options of each.
Options ParseOptions(int argc, char** argv) {
  Options options;
  Command next;
  bool commandsStarted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(argument + " needs a value");
      return argv[++i];
    };
    if (argument == "--help") {
      options.help = true;
      return options;
    }
    if (!commandsStarted && argument == "--runs") {
      options.runs = std::atoi(value().c_str());
    } else if (!commandsStarted && argument == "--warmup") {
      options.warmup = std::atoi(value().c_str());
    } else if (argument == "--") {
      commandsStarted = true;
    } else if (commandsStarted && argument == "--tty") {
      next.tty = true;
    } else if (commandsStarted && argument == "--until") {
      next.until = value();
      next.tty = true;
    } else if (commandsStarted && argument == "--keys") {
      next.keys = value();
    } else if (commandsStarted) {
      next.line = argument;
      options.commands.push_back(next);
      next = Command{};
    } else {
      Fail("unknown option " + argument);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::vector<Command>& commands = options.commands;
  if (commands.empty() || options.runs < 1 || options.warmup < 0) Fail("nothing to run");

  for (int w = 0; w < options.warmup; ++w) {
    for (const Command& command : commands) RunOnce(command);
  }
  for (int round = 0; round < options.runs; ++round) {
    // The order turns round by round: no command always goes first.
    for (size_t k = 0; k < commands.size(); ++k) {
      const size_t c = (k + static_cast<size_t>(round)) % commands.size();
      const Result result = RunOnce(commands[c]);
      std::printf("%zu %d %.6f %ld %d\n", c, round, result.seconds, result.peakKib, result.status);
      std::fflush(stdout);
    }
  }
  return 0;
}
