#pragma once
// Guarded visits of a mapping on several threads at once: a long pass over
// a mapped text shares its windows among a few threads, and a bus error in
// any of them (the file cut short while mapped) must fail the window as it
// fails a visit on one thread, without ending the program.

#include <barrier>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "files/mapped_file.h"

// How many threads this process can run at once: the processors it may be
// scheduled on, at least 1.
int UsableProcessors();

// A few threads that wait for visits, and the bus error handler installed
// for as long as they live. The threads are started once and each window of
// a pass is handed to them, since starting threads for every window would
// cost more than a small window saves.
class GuardedThreads {
 public:
  // Starts threads - 1 threads; the calling thread makes the last.
  explicit GuardedThreads(int threads);
  ~GuardedThreads();
  GuardedThreads(const GuardedThreads&) = delete;
  GuardedThreads& operator=(const GuardedThreads&) = delete;

  int Threads() const { return threads_; }

  // Calls visit(context, part) for every part from 0 to parts - 1 (at most
  // Threads()), part 0 on the calling thread and each other on a thread of
  // its own, and waits for them all. True when every visit returned; a bus
  // error abandons the visit that met it, as RunGuarded does, and the call
  // returns false once the others have ended. What RunGuarded asks of a
  // visit holds for each (plain values only), and visits of one call may
  // run at the same time.
  bool Run(int parts, void (*visit)(void* context, int part), void* context);

  // A visit on the calling thread under the same handler.
  bool RunHere(void (*visit)(void* context), void* context);

 private:
  void Serve(int part);
  bool Visit(int part);

  int threads_;
  BusErrorGuard guard_;
  std::barrier<> start_;
  std::barrier<> end_;
  int parts_ = 0;
  void (*visit_)(void*, int) = nullptr;
  void* context_ = nullptr;
  bool stopping_ = false;
  // One entry a part, each written by the thread of its part alone.
  std::unique_ptr<bool[]> returned_;
  std::vector<std::thread> workers_;
};
