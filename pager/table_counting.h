#pragma once
// The table of a long text counted while Folio waits for keys. Start-up
// counts only until the table can be none that an index file holds, and
// the first screen shows at once; the rest is counted a step at a time
// whenever no key waits, so a key is never held up by more than a step.
// A key whose command needs the whole table (End, a page number, a scan,
// the help's line count) has the count finished first.

#include <cstdint>
#include <string>

#include "files/arriving_text.h"
#include "pager/pager.h"

// The count as the terminal's key waits see it: a text whose handle is
// always ready while the count goes on (a regular file always is), and
// each look at it counts one step.
class TableCounting final : public ArrivingText {
 public:
  TableCounting(Pager& pager, Console& console) : pager_(pager), console_(console) {}

  int WatchedHandle() const override;
  bool TakeArrived() override;
  int64_t Length() const override;
  bool Ended() const override;
  void StopReading() override {}
  const std::string& failure() const override { return failure_; }

 private:
  Pager& pager_;
  Console& console_;
  std::string failure_;
};

// Counts bytes more of the table (at least, unless the text ends first),
// with nothing shown; the block shown is loaded again when its rows, or
// those of the next block's first page, may have grown. Once the count
// is whole, what start-up does after a whole pass follows: the long
// lines are told, and the cache keeps the table.
void CountTableStep(Pager& pager, Console& console, int64_t bytes);
// The rest of the count, now.
void FinishTableCount(Pager& pager, Console& console);
// Counts on until line (from 0) and the block after its own are counted.
void CountTableThrough(Pager& pager, Console& console, int64_t line);
// Before the command of key: a command that needs the whole table, or a
// move that could reach the end of what is counted, has it finished.
void PrepareTableFor(Pager& pager, Console& console, int key);
// The mark on the status line that says the count is not yet whole: the
// spinner's character, one step on at every step of the count.
char CountingMark(const Pager& pager);
