#include "files/guarded_threads.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <csignal>
#include <system_error>

int UsableProcessors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) return std::max(1, CPU_COUNT(&usable));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

GuardedThreads::GuardedThreads(int threads)
    : threads_(std::max(1, threads)),
      start_(threads_),
      end_(threads_),
      returned_(new bool[static_cast<size_t>(threads_)]()) {
  // The workers take no signal but those their own faults raise: a signal
  // from outside (Ctrl+C, a resized window) is the calling thread's, whose
  // handlers and waits act on it.
  sigset_t outside;
  sigfillset(&outside);
  for (int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) sigdelset(&outside, fault);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &outside, &before);
  workers_.reserve(static_cast<size_t>(threads_ - 1));
  try {
    for (int part = 1; part < threads_; ++part)
      workers_.emplace_back(&GuardedThreads::Serve, this, part);
  } catch (const std::system_error&) {
    // The system gave fewer threads than asked for: those started end at
    // once, and the visits run on the calling thread alone.
    const int started = static_cast<int>(workers_.size()) + 1;
    stopping_ = true;
    for (int missing = started; missing < threads_; ++missing) start_.arrive_and_drop();
    if (!workers_.empty()) start_.arrive_and_wait();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    stopping_ = false;
    threads_ = 1;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

GuardedThreads::~GuardedThreads() {
  if (workers_.empty()) return;
  stopping_ = true;
  start_.arrive_and_wait();
  for (std::thread& worker : workers_) worker.join();
}

bool GuardedThreads::Visit(int part) {
  struct Call {
    GuardedThreads* threads;
    int part;
  } call{this, part};
  if (!guard_.Installed()) return false;
  return RunUnderGuard(
      [](void* context) {
        const Call& c = *static_cast<Call*>(context);
        c.threads->visit_(c.threads->context_, c.part);
      },
      &call);
}

void GuardedThreads::Serve(int part) {
  // Between the two barriers the visit and its parts are set and not
  // changed; the barriers order their writes before the threads read them.
  for (;;) {
    start_.arrive_and_wait();
    if (stopping_) return;
    if (part < parts_) returned_[static_cast<size_t>(part)] = Visit(part);
    end_.arrive_and_wait();
  }
}

bool GuardedThreads::Run(int parts, void (*visit)(void* context, int part), void* context) {
  parts_ = std::clamp(parts, 0, threads_);
  visit_ = visit;
  context_ = context;
  if (threads_ > 1) start_.arrive_and_wait();
  if (parts_ > 0) returned_[0] = Visit(0);
  if (threads_ > 1) end_.arrive_and_wait();
  return std::all_of(returned_.get(), returned_.get() + parts_, [](bool r) { return r; });
}

bool GuardedThreads::RunHere(void (*visit)(void* context), void* context) {
  return guard_.Installed() && RunUnderGuard(visit, context);
}
