/*
 * Keeps one line of figures current on a terminal by writing over it. Update stores the newest
 * figures and draws them when the time limits allow; Flush draws those held back. Both go through
 * Draw, whose width_ tells Erase how many columns to blank.
 */
#include "console/progress_line.h"

#include <unistd.h>

#include <algorithm>

#include "console/console.h"
#include "files/file_primitives.h"

namespace {

constexpr int kBarWidth = 20;

}  // namespace

void ProgressLine::Start(int fd, const std::string& command) {
  if (isatty(fd) != 1) return;
  fd_ = fd;
  command_ = command;
  startMs_ = NowMs();
}

std::string ProgressLine::Text(const std::string& command, int words, int percent) {
  percent = std::clamp(percent, 0, 100);
  // The division rounds down, so the bar is full only at 100: 99 * 20 / 100 gives 19 marks.
  const int filled = percent * kBarWidth / 100;
  std::string text = command + ": [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), ' ') + "] ";
  std::string number = std::to_string(percent);
  text += std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + "%  ";
  text += std::to_string(words) + (words == 1 ? " word" : " words");
  return text;
}

void ProgressLine::Update(int words, int percent) {
  if (fd_ < 0) return;
  words_ = words;
  percent_ = percent;
  drawn_ = false;
  const int64_t now = NowMs();
  // With width_ at 0 nothing is on screen, so the redraw interval holds back only later drawings.
  if (now - startMs_ < kFirstAfterMs || (width_ > 0 && now - drawnMs_ < kRedrawEveryMs)) return;
  Draw(now);
}

void ProgressLine::Flush() {
  if (fd_ < 0 || drawn_) return;
  const int64_t now = NowMs();
  if (now - startMs_ >= kFirstAfterMs) Draw(now);
}

void ProgressLine::Draw(int64_t now) {
  drawnMs_ = now;
  drawn_ = true;
  std::string line = "\r" + Text(command_, words_, percent_);
  const size_t width = line.size() - 1;
  // A shorter line than the one shown blanks the rest of it.
  if (width < width_) line += std::string(width_ - width, ' ') + "\r" + line.substr(1);
  WriteAll(fd_, line.data(), line.size());
  // Keeps the widest line drawn, so that Erase blanks every column used.
  width_ = std::max(width_, width);
}

void ProgressLine::Erase() {
  if (fd_ < 0 || width_ == 0) return;
  const std::string blank = "\r" + std::string(width_, ' ') + "\r";
  WriteAll(fd_, blank.data(), blank.size());
  width_ = 0;
}
