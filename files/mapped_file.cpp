#include "files/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>

MappedFile::MappedFile(int handle, int64_t size) {
  if (handle < 0 || size <= 0 || static_cast<uint64_t>(size) > SIZE_MAX) return;
  void* bytes = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, handle, 0);
  if (bytes == MAP_FAILED) return;
  // The pass goes straight through: the kernel may read ahead and map many
  // pages at each fault.
  madvise(bytes, static_cast<size_t>(size), MADV_SEQUENTIAL);
  bytes_ = static_cast<const char*>(bytes);
  size_ = static_cast<size_t>(size);
}

MappedFile::~MappedFile() {
  if (bytes_ != nullptr) munmap(const_cast<char*>(bytes_), size_);
}

void MappedFile::Release(int64_t offset, size_t size) const {
  if (bytes_ == nullptr || offset < 0 || static_cast<uint64_t>(offset) >= size_) return;
  // Only whole pages within the bytes go, so that parts given back one by
  // one never take a page of bytes that are still to be looked at; the
  // mapping's last page goes with the bytes that end it.
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t start = (static_cast<size_t>(offset) + page - 1) / page * page;
  size_t end =
      size > size_ - static_cast<size_t>(offset) ? size_ : static_cast<size_t>(offset) + size;
  if (end < size_) end = end / page * page;
  if (end > start) madvise(const_cast<char*>(bytes_) + start, end - start, MADV_DONTNEED);
}

int64_t OpenFileSize(int handle) {
  struct stat info;
  if (fstat(handle, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

namespace {

// Where a bus error in the visit that this thread runs returns to; null
// between visits. Each thread has its own: a fault is delivered to the
// thread that touched the page, and must end that thread's visit alone.
thread_local sigjmp_buf* volatile guardedVisit = nullptr;

void OnBusError(int) {
  if (guardedVisit != nullptr) siglongjmp(*guardedVisit, 1);
  // Not ours: with the default action back, the faulting access comes
  // again when this returns and ends the program.
  signal(SIGBUS, SIG_DFL);
}

}  // namespace

BusErrorGuard::BusErrorGuard() {
  struct sigaction action = {};
  action.sa_handler = OnBusError;
  sigemptyset(&action.sa_mask);
  installed_ = sigaction(SIGBUS, &action, &previous_) == 0;
}

BusErrorGuard::~BusErrorGuard() {
  if (installed_) sigaction(SIGBUS, &previous_, nullptr);
}

bool RunUnderGuard(void (*visit)(void* context), void* context) {
  sigjmp_buf returnPoint;
  // The signal mask is kept with the return point, so SIGBUS, blocked while
  // its handler runs, is unblocked again after the jump back.
  if (sigsetjmp(returnPoint, 1) != 0) {
    guardedVisit = nullptr;
    return false;
  }
  guardedVisit = &returnPoint;
  visit(context);
  guardedVisit = nullptr;
  return true;
}

bool RunGuarded(void (*visit)(void* context), void* context) {
  const BusErrorGuard guard;
  return guard.Installed() && RunUnderGuard(visit, context);
}
