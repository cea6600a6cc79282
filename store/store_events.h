#pragma once
// What the store reports while it works, and why it stops. The store finds,
// loads and counts; what a program shows meanwhile (the messages of start-
// up, the spinner, the save question, the screen of a read error) is the
// program's own: folio and concord each implement these events, and a fast
// path of theirs reports the same events as the path it stands for.

#include <cstdint>
#include <string>

#include "files/error_reason.h"
#include "text/text_encoding.h"

// The pieces of work whose spinner turns while the text is read.
enum class StoreWork : uint8_t {
  kTablePass,  // the pass that makes the block table
  kLineScan,   // folio's scan for the next line that holds a text
  kWordScan,   // concord's search for the next page that holds a word
};

class StoreEvents {
 public:
  virtual ~StoreEvents() = default;
  // Start-up has checked the text and chosen its encoding.
  virtual void EncodingChosen(EncodingKind /*encoding*/) {}
  // Start-up is about to read or make the table: the screen is cleared.
  virtual void TableStarted() {}
  // The table is read from the index file.
  virtual void IndexReading() {}
  // The index file is not valid for the text: the table is made instead.
  virtual void IndexInvalid() {}
  // A piece of work begins, or a scan begins a round (a block loaded and
  // its rows tested).
  virtual void WorkStarted(StoreWork /*work*/) {}
  // The work reads the text file on, block after block.
  virtual void FilePassStarted(StoreWork /*work*/) {}
  // The work's spinner turned to mark.
  virtual void SpinnerTurned(StoreWork /*work*/, char /*mark*/) {}
  // The offer to keep the table in an index file of indexBytes bytes:
  // true when it is to be written.
  virtual bool SaveWanted(int64_t /*indexBytes*/) { return false; }
  // The index file could not be written.
  virtual void SaveFailed() {}
};

// Events that nobody is told of.
StoreEvents& QuietStoreEvents();

// Start-up could not go on: a usage or file error. The program ends with
// the reason's message.
struct StartUpFailure {
  ErrorReason reason;
  std::string fileName = {};
  std::string cause = {};
};

// The text could not be read while the program ran (a block load, a
// scan that must not come up short): the program ends with its read-error
// screen. cause names the failure in words.
struct TextReadFailure {
  std::string cause;
};
