#pragma once
// The table pass of a mapped text on a few threads. One thread cannot keep
// up with a plain line count here: making a chunk's line-end masks waits
// for the text's bytes from memory, and the kernel maps the page-cached
// text in as it is touched. A window of the text is shared out among
// threads instead: each makes the masks of its part's chunks and tells the
// long lines (or notes the row starts of the wrapped layout) of the lines
// that begin in its part, and one step then walks the chunks in order and
// counts the blocks. The table comes out as that of CountTablePiece.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "store/table_count.h"

class GuardedThreads;
class MappedFile;

// How the windows of a mapped text are shared out. The program keeps the
// defaults; a test gives small windows and parts, so that small texts are
// counted the way large ones are.
struct TableSplit {
  // At most this many threads count a window; 1 counts it on the calling
  // thread alone; 0 takes as many as the processors that the process may
  // run on, up to four.
  int threads = 0;
  // The bytes of a window (a multiple of the chunk size). The window's
  // pages stay mapped in until its blocks are counted, and its masks take
  // an eighth of it: the two are most of the pass's memory.
  size_t window = size_t{8} << 20;
  // A thread is given no fewer bytes of a window than this.
  size_t leastPerThread = size_t{512} << 10;
  // A step of the pass that counts fewer bytes than this is counted on one
  // thread: starting the threads and mapping the text in on several
  // processors at once costs more than they save on a text of a few
  // windows (bench/RESULTS.md has the figures). The row rule of a wrapped
  // layout takes longer a byte, so threads save sooner there.
  size_t leastToShare = size_t{16} << 20;
  size_t leastToShareWrapped = size_t{8} << 20;
};

// The threads and the masks of the windows of one table pass, made when a
// window is first counted on several threads.
class TableThreads {
 public:
  explicit TableThreads(const TableSplit& split);
  ~TableThreads();
  TableThreads(const TableThreads&) = delete;
  TableThreads& operator=(const TableThreads&) = delete;

  // How many threads would count a window of size bytes.
  int ThreadsFor(size_t size) const;
  // The next window where the text has left bytes after the count, and
  // the step ends at stop bytes from there, in a wrapped layout or not:
  // its bytes (at least 1), and whether it is shared out among threads
  // (CountWindow) or counted as a piece of one thread, of at most
  // sequentialWindow bytes.
  struct Window {
    size_t size;
    bool shared;
  };
  Window WindowFor(int64_t left, int64_t stop, size_t sequentialWindow, bool wraps) const;

  // Counts the size bytes of a window, whole, as CountTablePiece(table,
  // count, bytes, size, size) does, on ThreadsFor(size) threads under the
  // bus error guard of the mapping (files/guarded_threads.h). False when a
  // bus error met any of them; count is then as it was (the table may
  // hold entries of the window, which a count of it sets again alike).
  // With mapped, the mapping that holds bytes, each thread gives back the
  // memory of its part once it is counted.
  bool CountWindow(std::vector<int64_t>& table, TableCount& count, const char* bytes, size_t size,
                   const MappedFile* mapped = nullptr);

 private:
  struct Slice;
  struct Counting;
  static void CountPart(void* context, int part);
  void StartPartBlocks(Counting& window);
  static void CountPartBlocks(void* context, int part);
  static void EndWindow(void* context);

  TableSplit split_;
  std::unique_ptr<GuardedThreads> threads_;
  // A chunk's masks, its line ends and its empty words, for the chunks of
  // the largest window so far. Not cleared when made: every chunk's are
  // written before they are read, and the threads that write them map
  // their memory in side by side.
  size_t chunks_ = 0;
  std::unique_ptr<uint64_t[]> masks_;
  std::unique_ptr<int64_t[]> ends_;
  std::unique_ptr<uint64_t[]> emptyWords_;
  std::vector<Slice> parts_;
  std::vector<int64_t> rowStarts_;
};
