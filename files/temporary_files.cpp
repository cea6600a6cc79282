#include "files/temporary_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// The program has two such files at most at a time (the copy of standard
// input and the index file being saved); two more slots spare a caller
// that registers a new name before it releases the old one.
constexpr int kSlots = 4;

struct Slot {
  char name[PATH_MAX];
  volatile sig_atomic_t used = 0;
};

Slot slots[kSlots];

}  // namespace

HeldSignals::HeldSignals() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous_);
}

HeldSignals::~HeldSignals() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

RegisteredTemporary::RegisteredTemporary(const std::string& name) {
  if (name.empty() || name.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used) continue;
    std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
    // The name is whole before a handler can see the slot in use: the
    // compiler may not move the copy past the mark.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slots[i].used = 1;
    slot_ = i;
    return;
  }
}

RegisteredTemporary& RegisteredTemporary::operator=(RegisteredTemporary&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void RegisteredTemporary::Release() {
  if (slot_ < 0) return;
  slots[slot_].used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot_ = -1;
}

void RemoveTemporaryFiles() {
  for (Slot& slot : slots) {
    if (slot.used) unlink(slot.name);
  }
}
