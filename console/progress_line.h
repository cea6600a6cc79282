#pragma once
// A one-line progress report on standard error, for a run that draws
// nothing on the terminal (concord as a filter in a pipeline): shown only
// when standard error is a terminal and the work has gone on for half a
// second, redrawn in place (CR) at most ten times a second, and erased at
// the end, so that it leaves nothing behind on the screen nor in a file.

#include <cstdint>
#include <string>

class ProgressLine {
 public:
  static constexpr int64_t kFirstAfterMs = 500;
  static constexpr int64_t kRedrawEveryMs = 100;

  ProgressLine() = default;
  ~ProgressLine() { Erase(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Starts the report on handle fd when it is a terminal; the clock starts
  // now. Without Start, Update and Erase do nothing.
  void Start(int fd, const std::string& command);
  // The words done so far and the percent of the text scanned (0 to 100);
  // drawn when it is due, else kept for Flush.
  void Update(int words, int percent);
  // Draws what Update kept and has not drawn, once the first half second
  // is over, whenever the last drawing was: for a program about to wait
  // (for its input), so that the line does not stand still on old figures.
  void Flush();
  // Removes the line, if it was drawn, and puts the cursor where it was.
  void Erase();

  // The text of the line, for the tests: "concord: [#####     ]  50%  3 words".
  static std::string Text(const std::string& command, int words, int percent);
  bool shown() const { return width_ > 0; }

 private:
  int fd_ = -1;
  std::string command_;
  int64_t startMs_ = 0;
  int64_t drawnMs_ = 0;
  size_t width_ = 0;  // of the line on screen, 0 when none is shown
  int words_ = 0;     // the figures given last
  int percent_ = 0;
  bool drawn_ = true;  // they are those on screen

  void Draw(int64_t now);
};
