#pragma once
// The registry of temporary files: every file that the program makes for
// its own use and that has a name for a while (the index file being saved,
// the copy of standard input where it must keep its name) is noted here
// for as long as it has that name, so that a signal that ends the program
// can remove it. The handler's call, RemoveTemporaryFiles, is
// async-signal-safe: the names lie in fixed slots, each complete before
// its slot is marked in use, and removing them takes nothing but unlink.
// A SIGKILL runs no handler; what it leaves is for the cleanup of the
// next save (files/file_replace.cpp) to find.

#include <csignal>
#include <string>

// Signals wait while one is held, and come once it ends. A file made and
// registered within one hold is never met by a handler that would not
// know to remove it.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// One registered name, for as long as the value lives (or until Release):
// a file renamed, removed or kept for good is released first.
class RegisteredTemporary {
 public:
  RegisteredTemporary() = default;
  // Registers name. A name longer than a path can be, or one more than
  // the few slots hold, is not registered (Registered is then false): the
  // caller's own removal still takes the file away, but no handler does.
  explicit RegisteredTemporary(const std::string& name);
  ~RegisteredTemporary() { Release(); }
  RegisteredTemporary(const RegisteredTemporary&) = delete;
  RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;
  RegisteredTemporary(RegisteredTemporary&& other) noexcept : slot_(other.slot_) {
    other.slot_ = -1;
  }
  RegisteredTemporary& operator=(RegisteredTemporary&& other) noexcept;

  bool Registered() const { return slot_ >= 0; }
  // A handler leaves the file alone from now on.
  void Release();

 private:
  int slot_ = -1;
};

// Removes every file registered now. Async-signal-safe: a handler that
// ends the program calls it.
void RemoveTemporaryFiles();
