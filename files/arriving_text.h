#pragma once

#include <cstdint>
#include <string>

// A text that is still arriving while the program waits for keys: the
// one read from standard input, whose pipe the key waits watch.
class ArrivingText {
 public:
  virtual ~ArrivingText() = default;
  // The handle to watch, or -1 while nothing more is wanted now (see
  // WantLines) and once nothing more will arrive.
  virtual int WatchedHandle() const = 0;
  // Takes in what the handle holds now, without waiting; true when the
  // text grew or came to its end.
  virtual bool TakeArrived() = 0;
  // The bytes of the text so far.
  virtual int64_t Length() const = 0;
  // Nothing more will arrive.
  virtual bool Ended() const = 0;
  // No more is wanted: the text ends where it stands.
  virtual void StopReading() = 0;
  // Why the text ended before its input did (a read or write error, in
  // words), or empty.
  virtual const std::string& failure() const = 0;
  // The reader needs the text up to line lines (counted from the start),
  // which lies some way past what they see: an input that never ends
  // (yes, cat /dev/zero) is read only that far, and then waits in its pipe
  // until the reader comes nearer. The pager calls it after every command
  // and as it takes in what has arrived. A text that is read whole anyway
  // does nothing.
  virtual void WantLines(int64_t /*lines*/) {}
};
