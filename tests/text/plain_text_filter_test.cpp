#include "text/plain_text_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Filtered(const std::string& bytes) {
  PlainTextFilter filter;
  std::string out;
  filter.Feed(bytes, out);
  filter.Finish(out);
  return out;
}

// The same bytes one at a time: a pipe may cut them anywhere.
std::string FilteredByteByByte(const std::string& bytes) {
  PlainTextFilter filter;
  std::string out;
  for (char byte : bytes) filter.Feed(std::string_view(&byte, 1), out);
  filter.Finish(out);
  return out;
}

TEST(PlainTextFilter, ColoursAndOverstrikesBecomePlainText) {
  const struct {
    const char* name;
    std::string bytes;
    std::string plain;
  } cases[] = {
      {"plain text", "line one\nline two\r\n\tend", "line one\nline two\r\n\tend"},
      {"git log", "\x1b[33mcommit 1a2b\x1b[m\nAuthor: A\n", "commit 1a2b\nAuthor: A\n"},
      {"attributes together", "\x1b[1;31mred\x1b[0m text", "red text"},
      {"256 colours", "\x1b[38;5;208mx\x1b[39;49m", "x"},
      {"direct colours with colons", "\x1b[38:2::10:20:30my", "y"},
      {"man page bold", "N\bNA\bAM\bME\bE", "NAME"},
      {"man page underline", "_\bf_\bi_\bl_\be", "file"},
      {"underline the other way round", "f\b_i\b_", "fi"},
      {"an underscore over an underscore", "_\b_", "_"},
      {"overstrike shows the last", "x\by", "y"},
      {"utf-8 bold", "\xC3\xA9\b\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"utf-8 underline", "_\b\xE2\x80\x90", "\xE2\x80\x90"},
      {"backspace at the start of a line", "\bx\n\by", "x\ny"},
      {"backspace before a line end", "ab\b\ncd", "ab\ncd"},
      {"bold in colour", "\x1b[1mB\bBold\x1b[0m!", "Bold!"},
      // What is no colour sequence stays, to be shown as its glyphs.
      {"erase to the line end", "\x1b[Kx", "\x1b[Kx"},
      {"a character set", "\x1b(Bx", "\x1b(Bx"},
      {"a lone Esc", "a\x1b", "a\x1b"},
      {"an Esc before a colour", "\x1b\x1b[31mx", "\x1bx"},
      {"unfinished at the end", "a\x1b[3", "a\x1b[3"},
      {"too long for a colour", "\x1b[" + std::string(80, '1') + "mz",
       "\x1b[" + std::string(80, '1') + "mz"},
      {"bytes that are no utf-8", "\xE9\b\xE9\x80\xFF", "\xE9\x80\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Filtered(c.bytes), c.plain) << c.name;
    EXPECT_EQ(FilteredByteByByte(c.bytes), c.plain) << c.name << ", byte by byte";
  }
}

// Complete lines are never held back; the last character of a line that
// is still open is, since a backspace may come back over it.
TEST(PlainTextFilter, OnlyWhatMayStillChangeIsHeldBack) {
  PlainTextFilter filter;
  std::string out;
  filter.Feed("one\ntwo", out);
  EXPECT_EQ(out, "one\ntw");
  filter.Feed("\b_\n\x1b[3", out);
  EXPECT_EQ(out, "one\ntwo\n");
  filter.Feed("2mthree\n", out);
  EXPECT_EQ(out, "one\ntwo\nthree\n");
}

}  // namespace
