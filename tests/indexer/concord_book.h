#pragma once
// A small book in a temporary folder and a way to run Concord on it with a
// word list as standard input and standard output into a file, as the shell
// redirections would.

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "console/console.h"
#include "indexer/indexer.h"
#include "tests/support/temp_dir.h"

// A run that no longer ends (a word loop that misses the end of its input
// writes line ends for ever) is stopped by the alarm signal, which ends the
// test program with a failure instead of filling the disk. The time allows
// for the sanitizer builds on a loaded machine, where the word-by-word run
// over a generated Unicode book takes ten times as long as in a release
// build (about 3 s there).
class Watchdog {
 public:
  Watchdog() { alarm(kSeconds); }
  ~Watchdog() { alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static constexpr unsigned kSeconds = 180;
};

class ConcordBook {
 public:
  // lineCount lines with CR LF ends; line n (from 1) is "Filler line n."
  // unless placed holds another text for it.
  ConcordBook(int lineCount, const std::map<int, std::string>& placed) {
    std::string text;
    for (int n = 1; n <= lineCount; ++n) {
      auto found = placed.find(n);
      text += found != placed.end() ? found->second : "Filler line " + std::to_string(n) + ".";
      text += "\r\n";
    }
    textPath = dir.Write("book.txt", text);
  }

  // Runs the whole program; the result is the exact bytes of standard
  // output. exitCode is 0 when RunConcord returns, else the code it ends
  // with.
  // settings, when given, are used with textPath as the file name.
  std::string Run(std::string_view words, Console& console, int& exitCode,
                  ConcordSettings settings = {}) {
    Redirect(words, console);
    auto indexer = std::make_unique<Indexer>();
    exitCode = 0;
    errorText.clear();
    settings.fileName = textPath;
    Watchdog watchdog;
    try {
      RunConcord(*indexer, console, settings);
    } catch (const ProgramExit& exit) {
      exitCode = exit.code;
      errorText = exit.errorText;
    }
    return CloseOutput(console);
  }

  // The same with the options of settings; the exit code follows the
  // output as "<exit N>" when it is not 0.
  std::string RunWith(std::string_view words, const ConcordSettings& settings) {
    Console console;
    int exitCode = -1;
    std::string output = Run(words, console, exitCode, settings);
    if (exitCode != 0) output += "<exit " + std::to_string(exitCode) + ">";
    return output;
  }

  std::string Run(std::string_view words) {
    Console console;
    int exitCode = -1;
    std::string output = Run(words, console, exitCode);
    if (exitCode != 0) output += "<exit " + std::to_string(exitCode) + ">";
    return output;
  }

  // The same with the words through a pipe, written as the run reads
  // them: the words then come one by one, as from another program.
  std::string RunThroughPipe(std::string_view words, ConcordSettings settings = {}) {
    Console console;
    int ends[2];
    if (pipe(ends) != 0) return "<no pipe>";
    std::thread writer([&] {
      for (size_t done = 0; done < words.size();) {
        const ssize_t wrote = write(ends[1], words.data() + done, words.size() - done);
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
      }
      close(ends[1]);
    });
    console.io.inFd = ends[0];
    console.io.outFd = open(dir.File("words.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto indexer = std::make_unique<Indexer>();
    errorText.clear();
    settings.fileName = textPath;
    int exitCode = 0;
    {
      Watchdog watchdog;
      try {
        RunConcord(*indexer, console, settings);
      } catch (const ProgramExit& exit) {
        exitCode = exit.code;
        errorText = exit.errorText;
      }
    }
    // What the run left unread goes, so that the writer ends.
    char rest[4096];
    while (read(ends[0], rest, sizeof rest) > 0) {
    }
    writer.join();
    std::string output = CloseOutput(console);
    if (exitCode != 0) output += "<exit " + std::to_string(exitCode) + ">";
    return output;
  }

  // Standard input from a file holding words, standard output to a file.
  void Redirect(std::string_view words, Console& console) const {
    std::string input = dir.Write("words.in", words);
    console.io.inFd = open(input.c_str(), O_RDONLY);
    console.io.outFd = open(dir.File("words.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }

  std::string CloseOutput(Console& console) const {
    close(console.io.inFd);
    close(console.io.outFd);
    return TempDir::Read(dir.File("words.out"));
  }

  TempDir dir;
  std::string textPath;
  // What the last run left for standard error.
  std::string errorText;
};
