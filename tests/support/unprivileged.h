#pragma once
// Tests run as root here and in CI, where no permission stops a file
// operation; a child process that gives up root's rights lets them bite.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs body in a child process that has given up the rights of root (when
// it had them), so permissions hold for it; body's result string comes back
// to the caller. Returns false, with the reason in result, when the rights
// cannot be given up.
inline bool RunUnprivileged(const std::function<std::string()>& body, std::string& result) {
  int channel[2];
  if (pipe(channel) != 0) {
    result = "no pipe";
    return false;
  }
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string answer;
    bool dropped =
        geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
    answer = dropped ? "R" + body() : "Scannot give up root rights";
    ssize_t ignored = write(channel[1], answer.data(), answer.size());
    (void)ignored;
    _exit(0);
  }
  close(channel[1]);
  std::string answer;
  char buffer[4096];
  ssize_t got;
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0) answer.append(buffer, got);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (answer.empty()) {
    result = "the child process ended without an answer";
    return false;
  }
  result = answer.substr(1);
  return answer[0] == 'R';
}
