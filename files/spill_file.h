#pragma once
// A file of the program's own for what it cannot keep in memory: made in
// TMPDIR (or the system's temporary folder) for its owner alone, and
// without a name from the moment it is made, so that nothing is left
// behind however the program ends. Between its making and the removal of
// its name the file stands in the registry of temporary files, which the
// signal handlers empty.

#include <cstddef>
#include <cstdint>
#include <string>

class SpillFile {
 public:
  SpillFile() = default;
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Makes the file, whose name starts with prefix; false, with the folder
  // and the cause in error, when it cannot be made.
  bool Open(const std::string& prefix, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  // Adds the bytes at the end of the file and gives the offset they
  // start at; false, with the cause in error, when they are not all
  // written.
  bool Append(const void* bytes, size_t length, uint64_t& offset, std::string& error);
  // Reads length bytes from offset; false, with the cause in error, when
  // not all of them come.
  bool Read(uint64_t offset, void* bytes, size_t length, std::string& error) const;
  // What the file holds, in bytes.
  uint64_t Length() const { return length_; }

 private:
  int fd_ = -1;
  uint64_t length_ = 0;
  // Where the file was made, for the messages.
  std::string folder_;
};
