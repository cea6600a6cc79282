#pragma once
// The one pass's reading of the text, a piece at a time, with the table's
// count of each piece where the pass makes the table. The pass reads in
// turn (a piece, then its feed through the automaton), or has a reader
// thread read and count the pieces ahead while it feeds the one before:
// the kernel's copy of the bytes and the table's count then take no time
// of the feed's. (Copied out of a mapping instead, the pieces came no
// sooner: the faults that map the pages in cost what the copy saved.) The
// reader alone calls the file primitives while it runs, and counts into a
// table of its own; the pass copies into the text's table the entries of
// each piece it takes, so no vector is ever read by one thread while the
// other resizes it.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "files/file_primitives.h"
#include "indexer/one_pass.h"
#include "store/paged_text.h"
#include "store/table_count.h"

// A piece has room for the rest of a character that its last bytes begin:
// those bytes are read too, and the next piece starts its feed after them.
constexpr size_t kOnePassLookAhead = 3;

// Where the pieces come from.
struct PieceSource {
  FilePrimitives* files = nullptr;
  int handle = -1;
  int64_t end = 0;  // where the pass ends
  bool makeTable = false;
  bool unicode = false;
};

// One piece as read.
struct PieceRead {
  char* bytes = nullptr;
  int64_t start = 0;
  // Its bytes: all those asked for, or after a read that failed while the
  // pass makes the table, those of the chunks read whole.
  size_t size = 0;
  size_t lookAhead = 0;  // the bytes of a character read past it
  // It was read whole, as were the bytes looked ahead.
  bool whole = false;
  // False when a read came up short where the table was given: the text
  // is not as the table says.
  bool consistent = true;
  // While the pass makes the table, where a read failed: the first byte it
  // did not get, or -1.
  int64_t failedAt = -1;
  // The entries of the block table that the piece's count set, from
  // firstEntry on, and the count after the piece (a reader's only).
  int firstEntry = 0;
  std::vector<int64_t> entries;
  TableCount count;
  // The reader's marks of the line ends of a piece read whole, a bit a
  // byte (LineEndMasks), where it counts no table; or none.
  const uint64_t* lineEnds = nullptr;
  // The file status after the piece's reads.
  int16_t fileStatus = 0;
  int lastErrno = 0;
};

// Reads the piece at start into bytes (room for kOnePassReadSize and
// kOnePassLookAhead), and where the pass makes the table counts it into
// table and count first, so that the piece's blocks are in the table when
// its lines are fed.
PieceRead ReadTextPiece(const PieceSource& source, int64_t start, char* bytes,
                        std::vector<int64_t>& table, TableCount& count);

// A thread that reads the pieces from the text's start, a few ahead of
// the pass, and stops after the last or after one not read whole.
class PieceReader {
 public:
  // table and count: where the table's count starts (the pass's own).
  PieceReader(const PieceSource& source, std::vector<int64_t> table, const TableCount& count);
  // Stops the reader, if it still runs, and waits for it.
  ~PieceReader();
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // The next piece, once it is read; the one handed out before is given
  // back and must not be looked at again. There must be one (the pass
  // asks only up to the end and never past a piece not read whole).
  const PieceRead& Next();
  // Stops the reader and waits for it. After that the files are as the
  // reading of the last piece handed out left them: a piece read ahead
  // that the pass did not take is as if never read.
  void Stop();

 private:
  // The reader keeps up to kSlots pieces ahead; once it has filled them
  // all it waits until kWakeAt are free again, and the pass, once it finds
  // none ready, until kWakeAt are ready (or the last): the two wake each
  // other a few times a megabyte, not at every piece.
  static constexpr size_t kSlots = 6;
  static constexpr size_t kWakeAt = 3;
  struct Slot {
    std::unique_ptr<char[]> bytes;
    std::unique_ptr<uint64_t[]> lineEnds;
    PieceRead read;
  };
  void Read();
  void ReadInto(Slot& slot, int64_t start);

  PieceSource source_;
  std::vector<int64_t> table_;
  TableCount count_;
  bool afterCr_ = false;  // the byte before the next piece is a CR
  std::array<Slot, kSlots> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: the slots free to read into, the pieces read and
  // not yet handed out (a ring), who waits for the other, whether the
  // reader is done or told to stop, and what it threw.
  std::vector<Slot*> free_;
  std::array<Slot*, kSlots> ready_{};
  size_t readyFirst_ = 0;
  size_t readyCount_ = 0;
  bool readerWaits_ = false;
  bool passWaits_ = false;
  bool done_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  size_t piecesRead_ = 0;
  // The piece handed out last, the pass's own.
  Slot* current_ = nullptr;
  size_t piecesTaken_ = 0;
  std::thread thread_;
};
