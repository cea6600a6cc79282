#pragma once
// Looking at a file in place, through a read-only mapping, instead of
// copying it out with reads: a long sequential pass saves the copy, and
// sees what a read would have returned.
//
// A mapped page whose file bytes are gone (the file was cut short after
// it was mapped) cannot be read: touching it raises SIGBUS. Code that
// touches a mapping runs under RunGuarded, which turns that fault into a
// false return; the caller then reads the file instead, and the reads
// report the cut the usual way.

#include <csignal>
#include <cstddef>
#include <cstdint>

class MappedFile {
 public:
  // Maps the first size bytes of the file open on handle. Valid() is false
  // when that cannot be done (no such handle, a file that cannot be
  // mapped); nothing is mapped then.
  MappedFile(int handle, int64_t size);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool Valid() const { return bytes_ != nullptr; }
  const char* Bytes() const { return bytes_; }
  // Gives back the memory of the whole pages among the size bytes from
  // offset (and the last page, with the bytes that end the mapping) once
  // they have been looked at, so that a pass over a long
  // file keeps only a little of it mapped in at any time. They can still
  // be read; they are then mapped in again.
  void Release(int64_t offset, size_t size) const;

 private:
  const char* bytes_ = nullptr;
  size_t size_ = 0;
};

// The size of the file open on handle as it is now, or -1.
int64_t OpenFileSize(int handle);

// Calls visit(context) and returns true when it returns. A bus error while
// it runs (a mapped page with nothing behind it) abandons visit where it
// stands and returns false, so visit must own nothing that needs cleaning
// up (no heap memory, no locks): it should only read bytes and write plain
// values. A bus error outside a visit ends the program as it always would.
bool RunGuarded(void (*visit)(void* context), void* context);

// The handler of RunGuarded, installed for the guard's life so that several
// threads can run guarded visits at once (RunUnderGuard): the handler of
// the process is one, and threads that each installed and put back their
// own would put back one another's.
class BusErrorGuard {
 public:
  BusErrorGuard();
  ~BusErrorGuard();
  BusErrorGuard(const BusErrorGuard&) = delete;
  BusErrorGuard& operator=(const BusErrorGuard&) = delete;

  // False when the handler could not be installed; no visit is guarded then.
  bool Installed() const { return installed_; }

 private:
  struct sigaction previous_ = {};
  bool installed_ = false;
};

// RunGuarded on the calling thread while a BusErrorGuard is installed: a bus
// error abandons this thread's visit alone, at a return point of this
// thread's own.
bool RunUnderGuard(void (*visit)(void* context), void* context);
