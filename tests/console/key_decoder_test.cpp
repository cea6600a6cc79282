#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Feeds the bytes one by one, a millisecond apart, as a terminal sends a
// key; then lets time pass so that a lone Esc is given out.
std::vector<int> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  int64_t now = 1000;
  std::vector<int> keys;
  for (char c : bytes) {
    decoder.Feed(static_cast<uint8_t>(c), now++);
    while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  }
  decoder.Tick(now + 1000);
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class KeySequences : public testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, DecodeToPcKeyCodes) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys);
}

const KeyCase kKeyCases[] = {
    // Cursor keys, normal (CSI) and application (SS3) forms.
    {"UpCsi", "\x1b[A", {keys::kUp}},
    {"DownCsi", "\x1b[B", {keys::kDown}},
    {"RightCsi", "\x1b[C", {keys::kRight}},
    {"LeftCsi", "\x1b[D", {keys::kLeft}},
    {"UpSs3", "\x1bOA", {keys::kUp}},
    {"DownSs3", "\x1bOB", {keys::kDown}},
    {"RightSs3", "\x1bOC", {keys::kRight}},
    {"LeftSs3", "\x1bOD", {keys::kLeft}},
    // Home and End as the various terminals send them.
    {"Home1Tilde", "\x1b[1~", {keys::kHome}},
    {"Home7Tilde", "\x1b[7~", {keys::kHome}},
    {"HomeCsiH", "\x1b[H", {keys::kHome}},
    {"HomeSs3H", "\x1bOH", {keys::kHome}},
    {"End4Tilde", "\x1b[4~", {keys::kEnd}},
    {"End8Tilde", "\x1b[8~", {keys::kEnd}},
    {"EndCsiF", "\x1b[F", {keys::kEnd}},
    {"EndSs3F", "\x1bOF", {keys::kEnd}},
    // Paging, with Ctrl, and with Alt standing in for Ctrl.
    {"PgUp", "\x1b[5~", {keys::kPgUp}},
    {"PgDn", "\x1b[6~", {keys::kPgDn}},
    {"CtrlPgUp", "\x1b[5;5~", {-132}},
    {"CtrlPgDn", "\x1b[6;5~", {-118}},
    {"AltPgUp", "\x1b[5;3~", {-132}},
    {"AltPgDn", "\x1b[6;3~", {-118}},
    {"CtrlPgUpRxvt", "\x1b[5^", {-132}},
    {"CtrlPgDnRxvt", "\x1b[6^", {-118}},
    {"Ins", "\x1b[2~", {keys::kIns}},
    {"Del", "\x1b[3~", {keys::kDel}},
    // Function keys: xterm, VT220 and the Linux console.
    {"F1Ss3", "\x1bOP", {-59}},
    {"F2Ss3", "\x1bOQ", {-60}},
    {"F3Ss3", "\x1bOR", {-61}},
    {"F4Ss3", "\x1bOS", {-62}},
    {"F1Vt220", "\x1b[11~", {-59}},
    {"F4Vt220", "\x1b[14~", {-62}},
    {"F5", "\x1b[15~", {-63}},
    {"F6", "\x1b[17~", {-64}},
    {"F7", "\x1b[18~", {-65}},
    {"F8", "\x1b[19~", {-66}},
    {"F9", "\x1b[20~", {-67}},
    {"F10", "\x1b[21~", {-68}},
    {"F1Linux", "\x1b[[A", {-59}},
    {"F3Linux", "\x1b[[C", {-61}},
    {"F5Linux", "\x1b[[E", {-63}},
    // Character keys.
    {"BackspaceDel", "\x7f", {keys::kBackspace}},
    {"BackspaceCtrlH", "\x08", {keys::kBackspace}},
    {"EnterCr", "\r", {keys::kEnter}},
    {"Tab", "\t", {keys::kTab}},
    {"Letters", "aZ", {'a', 'Z'}},
    {"HighByte", "\xe9", {0xe9}},
    {"KeysAroundASequence", "a\x1b[Bb", {'a', keys::kDown, 'b'}},
    {"EscEsc", "\x1b\x1b", {keys::kEsc, keys::kEsc}},
    {"EscThenSequence", "\x1b\x1b[A", {keys::kEsc, keys::kUp}},
    // Sequences that name no PC key are dropped whole: only the key after
    // them comes out.
    {"UnknownFinal", "\x1b[99za", {'a'}},
    {"CtrlUp", "\x1b[1;5Ab", {'b'}},
    {"ShiftF1", "\x1b[1;2Pc", {'c'}},
    {"F11", "\x1b[23~d", {'d'}},
    {"TerminalAnswer", "\x1b[?1;2ce", {'e'}},
    {"MouseReport", "\x1b[<0;10;20Mf", {'f'}},
    {"UnknownSs3", "\x1bOzg", {'g'}},
    {"AltLetter", "\x1bxh", {'h'}},
    {"OverLong", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12mi", {'i'}},
    {"OverLongSs3", "\x1bO1234567890123456789Aj", {'j'}},
    // A key that breaks into an unfinished sequence still counts.
    {"EnterInsideSequence", "\x1b[1\r", {keys::kEnter}},
    {"UnfinishedAtTheEnd", "\x1b[", {}},
    {"NulDropped", std::string("\0k", 2), {'k'}},
};

INSTANTIATE_TEST_SUITE_P(Table, KeySequences, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.name);
                         });

// Time: a lone Esc waits 50 ms for the rest of a sequence, and no longer.
class KeyTiming : public testing::Test {
 protected:
  std::vector<int> Take() {
    std::vector<int> keys;
    while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
    return keys;
  }
  void FeedAt(const std::string& bytes, int64_t now) {
    for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), now);
  }
  KeyDecoder decoder;
};

TEST_F(KeyTiming, LoneEscComesOutAfterFiftyMilliseconds) {
  EXPECT_EQ(decoder.Deadline(), -1);
  FeedAt("\x1b", 1000);
  EXPECT_EQ(decoder.Deadline(), 1050);
  decoder.Tick(1049);
  EXPECT_EQ(Take(), std::vector<int>{});
  decoder.Tick(1050);
  EXPECT_EQ(Take(), std::vector<int>{keys::kEsc});
  EXPECT_EQ(decoder.Deadline(), -1);
}

TEST_F(KeyTiming, SequenceSplitAcrossReadsWithinTheTimeout) {
  FeedAt("\x1b[", 1000);
  decoder.Tick(1020);
  FeedAt("6", 1030);
  FeedAt("~", 1045);
  EXPECT_EQ(Take(), std::vector<int>{keys::kPgDn});
}

// Bytes that come after the Esc's time are keys of their own, even when no
// Tick came between: Esc, then "[" and "A" typed by hand.
TEST_F(KeyTiming, BytesAfterTheTimeoutAreNotPartOfTheSequence) {
  FeedAt("\x1b", 1000);
  FeedAt("[A", 1080);
  EXPECT_EQ(Take(), (std::vector<int>{keys::kEsc, '[', 'A'}));
}

TEST_F(KeyTiming, UnfinishedSequenceIsDroppedAtTheTimeout) {
  FeedAt("\x1b[1;", 1000);
  decoder.Tick(1060);
  FeedAt("x", 1070);
  EXPECT_EQ(Take(), std::vector<int>{'x'});
}

TEST_F(KeyTiming, ResetForgetsKeysAndTheSequenceInProgress) {
  FeedAt("ab\x1b", 1000);
  decoder.Reset();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.Deadline(), -1);
  FeedAt("\x1b[B", 1010);
  EXPECT_EQ(Take(), std::vector<int>{keys::kDown});
}

// Whatever the bytes, the decoder gives only codes that a PC key has: never
// 0, and no negative code outside the keys it knows.
TEST(KeyNoise, OnlyPcKeyCodesComeOut) {
  const std::set<int> known = {-59, -60, -61, -62, -63, -64, -65, -66, -67, -68,  -71,
                               -72, -73, -75, -77, -79, -80, -81, -82, -83, -118, -132};
  const std::string alphabet = "\x1b\x1b\x1b[[O;0123456~~ABCDFHPz^\r\x7f\x01";
  std::mt19937 random(7);
  KeyDecoder decoder;
  int64_t now = 0;
  for (int i = 0; i < 200000; ++i) {
    decoder.Feed(static_cast<uint8_t>(alphabet[random() % alphabet.size()]), now);
    now += random() % 30;
    if (random() % 8 == 0) decoder.Tick(now);
    while (decoder.HasKey()) {
      int key = decoder.TakeKey();
      ASSERT_NE(key, 0);
      if (key < 0) {
        ASSERT_TRUE(known.count(key)) << key;
      }
      ASSERT_LE(key, 255);
    }
  }
}

// A terminal that speaks UTF-8 sends a typed character as its bytes; they
// make one key, its Unicode code. Broken characters are dropped, and the
// keys around them and the escape sequences are as before.
TEST(KeyUtf8, TypedCharactersAreTheirUnicodeCodes) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"ascii", "aZ", {'a', 'Z'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE6\xBC\xA2", {0x6F22}},
      {"four bytes", "\xF0\x9F\x99\x82", {0x1F642}},
      {"between letters",
       "a\xC3\x84"
       "b",
       {'a', 0xC4, 'b'}},
      {"cut by a letter",
       "\xE6\xBC"
       "b",
       {'b'}},
      {"cut by Esc", "\xE6\x1b[A", {keys::kUp}},
      {"lone continuation",
       "\x80"
       "a",
       {'a'}},
      {"invalid lead",
       "\xFF"
       "a",
       {'a'}},
      {"overlong",
       "\xC0\xAF"
       "a",
       {'a'}},
      {"surrogate",
       "\xED\xA0\x80"
       "a",
       {'a'}},
      {"then a new one", "\xE6\xC3\xA9", {0xE9}},
      {"after a key", "\x1b[6~\xC3\xA9", {keys::kPgDn, 0xE9}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder(/*utf8=*/true);
    int64_t now = 1000;
    std::vector<int> keys;
    for (char b : c.bytes) {
      decoder.Feed(static_cast<uint8_t>(b), now++);
      while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
    }
    decoder.Tick(now + 1000);
    while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // Without UTF-8, every byte stays a key of its own.
  EXPECT_EQ(Decode("\xC3\xA9"), (std::vector<int>{0xC3, 0xA9}));
}

}  // namespace
