#pragma once
// Standard input kept in a private temporary file, for a program that pages
// what a pipe brings (git log | folio): the store reads a file, by offsets,
// and a pipe can be read only once. The copy is made as the bytes arrive,
// plain (see text/plain_text_filter.h), each line with its first 4,096
// bytes at most, and the key waits take in what arrives meanwhile, so the
// first pages can be read while the rest comes. It is read only as far
// ahead of the reader as they want (WantLines): an input that never ends
// then costs no processor time while the reader reads.
// The file loses its name as soon as it is open, and is read through its
// handles, so that nothing is left in the temporary folder however the
// program ends, a SIGKILL included. Only where no handle of it can be
// opened again without its name (no /proc) does it keep the name for the
// run; it is then removed on every way out: the end of the run, an error
// exit, an exception, and the signals that end the program (it is
// registered for their handlers, files/temporary_files.h).

#include <cstdint>
#include <string>

#include "files/arriving_text.h"
#include "files/temporary_files.h"
#include "text/plain_text_filter.h"

class InputCopy : public ArrivingText {
 public:
  // Input read in one line without its end, beyond which the copy waits
  // for the reader: a line longer than anyone reads on a screen.
  static constexpr int64_t kLongLineStretch = 1 << 20;

  // longLineStretch is for tests, which try the wait on short lines.
  explicit InputCopy(int64_t longLineStretch = kLongLineStretch)
      : longLineStretch_(longLineStretch) {}
  ~InputCopy() override;
  InputCopy(const InputCopy&) = delete;
  InputCopy& operator=(const InputCopy&) = delete;

  // Makes the file, readable and writable by its owner only, in TMPDIR
  // (or /tmp when that is not set), and takes the input over from inFd,
  // which is left reading /dev/null. False, with the cause in error, when
  // the file cannot be made.
  bool Start(int inFd, std::string& error);
  // The same for a pipe that OpenNamedPipe opened: the copy owns the
  // handle from now on, and closes it also when it fails to start.
  bool StartOnPipe(int pipeFd, std::string& error);

  // A name that opens the copy for reading: /proc/self/fd/N of a handle
  // the copy keeps, the file itself having no name, or (without /proc)
  // the file's own name.
  const std::string& FileName() const { return fileName_; }
  // A new read-only handle of the copy, with its own file position, for a
  // reader that takes a handle instead of a name; the caller closes it.
  // -1, with errno, when none can be had.
  int NewReadHandle() const;
  // The bytes in the file so far.
  int64_t Length() const override { return length_; }
  // Nothing more will arrive: the input came to its end, failed, or was
  // stopped.
  bool Ended() const override { return inFd_ < 0; }
  // Why the copy ended before the input did: a read or write error in
  // words, or empty.
  const std::string& failure() const override { return failure_; }
  // The lines in the file so far (a CR, an LF alone, or CR LF ends one),
  // for the wait for the first page.
  int64_t LinesArrived() const { return lines_; }

  // Waits up to timeoutMs (-1 for as long as it takes) for the input, and
  // takes in one piece of it: true when the file grew or the input ended.
  // While the copy waits for the reader it returns false at once.
  bool Wait(int timeoutMs);
  // No more of the input is wanted (the text has reached its last line):
  // it is closed, so that what writes to it learns so.
  void StopReading() override;

  // Reading goes on until lines lines have arrived; a line that goes on
  // past longLineStretch bytes of input is read a stretch of that many
  // bytes at a time, the next one at the next call. Until the first call
  // the input is read with no bound.
  void WantLines(int64_t lines) override;
  // The input is not read now: the copy waits for the reader.
  bool Paused() const;

  int WatchedHandle() const override { return Paused() ? -1 : inFd_; }
  bool TakeArrived() override { return Wait(0); }

 private:
  bool MakeFile(std::string& error);
  void Append(const std::string& arrived);
  void EndInput();

  std::string fileName_;
  // The file's own name while it has one, registered for the handlers.
  std::string keptName_;
  RegisteredTemporary registered_;
  int fileFd_ = -1;
  // Opened for reading only, before the name went; FileName and
  // NewReadHandle reach the file through it.
  int readFd_ = -1;
  int inFd_ = -1;
  int64_t length_ = 0;
  int64_t lines_ = 0;
  bool afterCr_ = false;
  int64_t lineBytes_ = 0;  // of the line being copied
  std::string failure_;
  PlainTextFilter filter_;

  int64_t longLineStretch_;
  // The lines wanted, or -1 before anyone said.
  int64_t wantedLines_ = -1;
  // Input taken since the last piece that ended a line.
  int64_t readInLine_ = 0;
  // The stretch of a long line ran out in a piece that also grew the file:
  // the call of WantLines that answers that piece's arrival is no sign of
  // the reader, and gives no new stretch.
  bool stretchEndShown_ = false;
};

// The name stands for a pipe: a FIFO, or the /dev/fd/N that a process
// substitution gives (folio <(git log)). Such a text can be read only
// once, as it comes, so it is read as standard input is, through a copy.
bool NamesPipe(const std::string& name);
// Opens the pipe for reading, waiting for a writer as any reader of a FIFO
// does; -1, with the cause in words, when it cannot be opened.
int OpenNamedPipe(const std::string& name, std::string& cause);

// What an input shows before any of it is taken.
enum class InputStart : uint8_t {
  kEmpty,   // it ended without a byte: a pipe closed by its writers, an empty file
  kBytes,   // a byte is there, or the input is a kind (a device, a socket)
            // that shows nothing before it is read, which the copy finds out
  kNotYet,  // neither came within the time
};
// Waits up to timeoutMs for the input on fd to hold a byte or to end,
// without taking anything from it, so that an input that brings nothing
// can be told before the terminal is touched.
InputStart WaitForInputStart(int fd, int timeoutMs);
