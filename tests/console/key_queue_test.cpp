// Every key kept: the queue of keys that wait, the decoder fed a burst of
// bytes at one instant (as one read of the terminal gives them), and
// ReadKey, which takes keys typed ahead in their order while only
// FlushKeyboard drops them.

#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "support/scripted_terminal.h"

namespace {

// What a queue gives until it is empty; each paste as kPaste followed by
// the bytes of its text, so that a paste and its text are checked as one.
std::vector<int> Drain(KeyQueue& queue) {
  std::vector<int> got;
  while (!queue.Empty()) {
    const int key = queue.Take();
    got.push_back(key);
    if (key == keys::kPaste) {
      for (char byte : queue.TakePaste()) got.push_back(static_cast<unsigned char>(byte));
    }
  }
  return got;
}

TEST(KeyQueue, KeysAndPastesComeOutInTheOrderTheyCame) {
  KeyQueue queue;
  queue.Push('1');
  queue.PushPaste("ab");
  queue.Push(keys::kDown);
  queue.PushPaste("");
  queue.PushPaste("c");
  queue.Push(keys::kEnter);
  EXPECT_EQ(queue.Size(), 6u);
  EXPECT_EQ(Drain(queue), (std::vector<int>{'1', keys::kPaste, 'a', 'b', keys::kDown, keys::kPaste,
                                            keys::kPaste, 'c', keys::kEnter}));
  // A paste's text is given once.
  queue.PushPaste("x");
  ASSERT_EQ(queue.Take(), keys::kPaste);
  EXPECT_EQ(queue.TakePaste(), "x");
  EXPECT_EQ(queue.TakePaste(), "");
}

TEST(KeyQueue, NoKeyIsLostHoweverManyWait) {
  KeyQueue queue;
  std::vector<int> pushed;
  for (int i = 0; i < 10000; ++i) {
    const int key = i % 7 == 0 ? keys::kDown : 'a' + i % 26;
    queue.Push(key);
    pushed.push_back(key);
  }
  EXPECT_EQ(queue.Size(), pushed.size());
  EXPECT_EQ(Drain(queue), pushed);
}

TEST(KeyQueue, DroppingTheTypedKeysKeepsThePastesWithTheirTexts) {
  KeyQueue queue;
  queue.Push('y');
  queue.PushPaste("one");
  queue.Push(keys::kPgDn);
  queue.PushPaste("two");
  queue.Push('n');
  queue.DropTypedKeys();
  EXPECT_EQ(Drain(queue),
            (std::vector<int>{keys::kPaste, 'o', 'n', 'e', keys::kPaste, 't', 'w', 'o'}));
  // Keys that come after the drop are kept.
  queue.Push('y');
  queue.DropTypedKeys();
  queue.Push('n');
  EXPECT_EQ(Drain(queue), std::vector<int>{'n'});
}

// A burst: bytes that one read of the terminal gives, fed at one instant.
struct BurstCase {
  const char* name;
  bool utf8;
  std::string bytes;
  std::vector<int> keys;
};

void PrintTo(const BurstCase& c, std::ostream* out) {
  *out << c.name;
}

class Bursts : public testing::TestWithParam<BurstCase> {};

TEST_P(Bursts, GiveEveryKeyInOrder) {
  const BurstCase& c = GetParam();
  KeyDecoder decoder(c.utf8);
  for (char byte : c.bytes) decoder.Feed(static_cast<uint8_t>(byte), 1000);
  // A lone Esc at the end of a burst comes once its time is up.
  decoder.Tick(2000);
  std::vector<int> got;
  while (decoder.HasKey()) got.push_back(decoder.TakeKey());
  EXPECT_EQ(got, c.keys);
}

std::string Repeated(const std::string& part, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += part;
  return all;
}

std::vector<int> KeysOf(const std::string& text) {
  return std::vector<int>(text.begin(), text.end());
}

const std::string kLongText =
    "Line 500 holds more treasure, and a long line to paste for. " + Repeated("abcdefghij", 30);

const BurstCase kBurstCases[] = {
    {"TenDownsCsi", false, Repeated("\x1b[B", 10), std::vector<int>(10, keys::kDown)},
    {"TenDownsSs3", true, Repeated("\x1bOB", 10), std::vector<int>(10, keys::kDown)},
    {"PageNumberAndEnter", false, "12\r", {'1', '2', keys::kEnter}},
    {"KeysBetweenSequences",
     false,
     "j\x1b[6~k\x1b[5;3~\x7f\x1b",
     {'j', keys::kPgDn, 'k', keys::kCtrlPgUp, keys::kBackspace, keys::kEsc}},
    {"ThreeCjkCharactersInOneWrite",
     true,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     {0x65E5, 0x672C, 0x8A9E}},
    {"CjkAndEnter", true, "/\xE6\x97\xA5\xE6\x9C\xAC\r", {'/', 0x65E5, 0x672C, keys::kEnter}},
    {"UnmarkedPasteLongerThanOneRead", false, kLongText, KeysOf(kLongText)},
};

INSTANTIATE_TEST_SUITE_P(KeyDecoder, Bursts, testing::ValuesIn(kBurstCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ReadKey takes the keys typed ahead, in order; a flush, before a question,
// drops them, and the next key is one pressed after it.
TEST(ReadKey, TakesTheKeysTypedAheadAndOnlyAFlushDropsThem) {
  Console console;
  ScriptedTerminal terminal{'1', '2', keys::kEnter, keys::kPaste, 'y'};
  terminal.typedAhead = true;
  terminal.typedLater = {'n'};
  console.terminal = &terminal;
  EXPECT_EQ(ReadKey(console), '1');
  EXPECT_EQ(ReadKey(console), '2');
  EXPECT_EQ(ReadKeyOrText(console), keys::kEnter);
  FlushKeyboard(console);
  // The paste stays; the y typed ahead is gone, and the n pressed later comes.
  EXPECT_EQ(ReadKey(console), keys::kPaste);
  EXPECT_EQ(ReadKey(console), 'n');
  EXPECT_EQ(terminal.discards, 1);
}

}  // namespace
