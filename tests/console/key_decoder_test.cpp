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
    // Esc at once before a key's sequence is how many terminals send Alt
    // with that key: Alt+PgUp and Alt+PgDn stand for Ctrl+PgUp and
    // Ctrl+PgDn as in the other form, any other key with Alt is dropped,
    // and never is it Esc and then the key.
    {"AltPgDnAsEscPrefix", "\x1b\x1b[6~", {keys::kCtrlPgDn}},
    {"AltPgUpAsEscPrefix", "\x1b\x1b[5~", {keys::kCtrlPgUp}},
    {"AltCtrlPgDnAsEscPrefix", "\x1b\x1b[6;5~", {keys::kCtrlPgDn}},
    {"AltUpAsEscPrefixIsDropped", "\x1b\x1b[Aa", {'a'}},
    {"AltSs3AsEscPrefixIsDropped", "\x1b\x1bOHb", {'b'}},
    {"EscThenAltPgDn", "\x1b\x1b\x1b[6~", {keys::kEsc, keys::kCtrlPgDn}},
    {"EscThenAltLetter", "\x1b\x1bxc", {keys::kEsc, 'c'}},
    {"EscThenBrokenAltSequence", "\x1b\x1b[1\rd", {keys::kEnter, 'd'}},
    // Sequences that name no PC key are dropped whole: only the key after
    // them comes out.
    {"UnknownFinal", "\x1b[99za", {'a'}},
    {"CtrlUp", "\x1b[1;5Ab", {'b'}},
    {"ShiftF1", "\x1b[1;2Pc", {'c'}},
    {"F11", "\x1b[23~d", {'d'}},
    {"TerminalAnswer", "\x1b[?1;2ce", {'e'}},
    {"MouseReport", "\x1b[<0;10;20Mf", {'f'}},
    {"MouseRelease", "\x1b[<64;10;20mf", {'f'}},
    {"OldMouseClick", "\x1b[M !!f", {'f'}},
    // The wheel, in the form that SGR reports take and in the old one
    // (button + 32, column + 32, row + 32, also past 127), with or without
    // Shift, Alt or Ctrl.
    {"WheelUp", "\x1b[<64;10;20M", {keys::kWheelUp}},
    {"WheelDown", "\x1b[<65;1;1M", {keys::kWheelDown}},
    {"WheelUpWithCtrl", "\x1b[<80;1;1M", {keys::kWheelUp}},
    {"WheelDownOldForm", "\x1b[Ma!!", {keys::kWheelDown}},
    {"WheelUpOldFormFarRight", "\x1b[M`\xff\xc0", {keys::kWheelUp}},
    {"EscThenWheel", "\x1b\x1b[<65;1;1M", {keys::kEsc, keys::kWheelDown}},
    {"PasteEndAlone", "\x1b[201~g", {'g'}},
    {"UnknownSs3", "\x1bOzg", {'g'}},
    {"AltLetter", "\x1bxh", {'h'}},
    // Alt+U alone of the letters has a command, in either case.
    {"AltU", "\x1buh", {keys::kAltU, 'h'}},
    {"AltShiftU", "\x1bU", {keys::kAltU}},
    {"EscThenAltU", "\x1b\x1bu", {keys::kEsc, keys::kAltU}},
    {"OverLong", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12mi", {'i'}},
    {"OverLongSs3", "\x1bO1234567890123456789Aj", {'j'}},
    // A key that breaks into an unfinished sequence still counts.
    {"EnterInsideSequence", "\x1b[1\r", {keys::kEnter}},
    {"UnfinishedAtTheEnd", "\x1b[", {}},
    {"NulDropped", std::string("\0k", 2), {'k'}},
};

INSTANTIATE_TEST_SUITE_P(Table, KeySequences, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& paramInfo) {
                           return std::string(paramInfo.param.name);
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

TEST_F(KeyTiming, DiscardForgetsTheKeysAndALoneEsc) {
  FeedAt("ab\x1b", 1000);
  decoder.DiscardKeys();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.Deadline(), -1);
  FeedAt("\x1b[B", 1010);
  EXPECT_EQ(Take(), std::vector<int>{keys::kDown});
  // An Esc waiting after another goes with it.
  FeedAt("\x1b\x1b", 1020);
  decoder.DiscardKeys();
  decoder.Tick(2000);
  EXPECT_EQ(Take(), std::vector<int>{});
}

// A sequence under way when the keys typed ahead are discarded is kept:
// its rest is on its way, and must not come out as characters.
TEST_F(KeyTiming, DiscardKeepsASequenceUnderWay) {
  FeedAt("x\x1b[6", 1000);
  decoder.DiscardKeys();
  FeedAt("~", 1010);
  EXPECT_EQ(Take(), std::vector<int>{keys::kPgDn});
  FeedAt("\x1b[M", 1020);
  decoder.DiscardKeys();
  FeedAt("a!!", 1030);
  EXPECT_EQ(Take(), std::vector<int>{keys::kWheelDown});
}

// After Esc Esc the decoder waits 50 ms from the second one.
TEST_F(KeyTiming, TwoEscsWaitForASequenceAfterTheSecond) {
  FeedAt("\x1b", 1000);
  FeedAt("\x1b", 1040);
  EXPECT_EQ(decoder.Deadline(), 1090);
  EXPECT_TRUE(decoder.AfterEsc());
  FeedAt("[6~", 1080);
  EXPECT_EQ(Take(), std::vector<int>{keys::kCtrlPgDn});
  // Two Escs further apart than that are two keys.
  FeedAt("\x1b", 2000);
  FeedAt("\x1b", 2060);
  EXPECT_EQ(Take(), std::vector<int>{keys::kEsc});
  FeedAt("[6~", 2070);
  EXPECT_EQ(Take(), std::vector<int>{keys::kPgDn});
}

// Whatever the bytes, the decoder gives only codes that a PC key has: never
// 0, and no negative code outside the keys it knows.
TEST(KeyNoise, OnlyPcKeyCodesComeOut) {
  const std::set<int> known = {-59,
                               -60,
                               -61,
                               -62,
                               -63,
                               -64,
                               -65,
                               -66,
                               -67,
                               -68,
                               -71,
                               -72,
                               -73,
                               -75,
                               -77,
                               -79,
                               -80,
                               -81,
                               -82,
                               -83,
                               -118,
                               -132,
                               keys::kWheelUp,
                               keys::kWheelDown,
                               keys::kPaste};
  const std::string alphabet = "\x1b\x1b\x1b[[O;0123456~~ABCDFHMPz^<\r\x7f\x01";
  std::mt19937 random(7);
  KeyDecoder decoder;
  int64_t now = 0;
  for (int i = 0; i < 200000; ++i) {
    decoder.Feed(static_cast<uint8_t>(alphabet[random() % alphabet.size()]), now);
    now += static_cast<int64_t>(random() % 30);
    if (random() % 8 == 0) decoder.Tick(now);
    while (decoder.HasKey()) {
      int key = decoder.TakeKey();
      if (key == keys::kPaste) decoder.TakePastedKeys();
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

// A paste comes whole between "Esc [ 200 ~" and "Esc [ 201 ~", as one
// kPaste whose characters are taken after it; whatever the paste holds,
// escape sequences and line ends included, is text.
TEST(KeyPaste, APasteIsOneKeyWithItsCharacters) {
  const struct {
    const char* name;
    bool utf8;
    std::string bytes;
    std::vector<int> keys;
    std::vector<std::vector<int>> pastes;
  } cases[] = {
      {"letters", false, "\x1b[200~abc\x1b[201~", {keys::kPaste}, {{'a', 'b', 'c'}}},
      {"keys around it",
       false,
       "x\x1b[200~ab\x1b[201~\x1b[6~",
       {'x', keys::kPaste, keys::kPgDn},
       {{'a', 'b'}}},
      {"a sequence inside is text",
       false,
       "\x1b[200~\x1b[A\x1b[201~",
       {keys::kPaste},
       {{27, '[', 'A'}}},
      {"a near end mark is text",
       false,
       "\x1b[200~\x1b[201x\x1b[20\x1b[201~",
       {keys::kPaste},
       {{27, '[', '2', '0', '1', 'x', 27, '[', '2', '0'}}},
      {"line ends and tabs",
       false,
       "\x1b[200~a\tb\r\nc\x1b[201~",
       {keys::kPaste},
       {{'a', 9, 'b', 13, 10, 'c'}}},
      {"empty", false, "\x1b[200~\x1b[201~", {keys::kPaste}, {{}}},
      {"two pastes",
       false,
       "\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~",
       {keys::kPaste, keys::kPaste},
       {{'a'}, {'b'}}},
      {"utf-8 characters",
       true,
       "\x1b[200~\xC3\xA9t\xC3\xA9\xE6\xBC\xA2\x1b[201~",
       {keys::kPaste},
       {{0xE9, 't', 0xE9, 0x6F22}}},
      {"bytes without utf-8", false, "\x1b[200~\xC3\xA9\x1b[201~", {keys::kPaste}, {{0xC3, 0xA9}}},
      {"after an Esc", false, "\x1b\x1b[200~z\x1b[201~", {keys::kEsc, keys::kPaste}, {{'z'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(c.utf8);
    int64_t now = 1000;
    std::vector<int> got;
    std::vector<std::vector<int>> pastes;
    for (char b : c.bytes) {
      decoder.Feed(static_cast<uint8_t>(b), now);
      // A paste takes as long as it takes: no Esc in it times out.
      now += decoder.stage() == KeyDecoder::Stage::kPaste ? 100 : 1;
      while (decoder.HasKey()) {
        got.push_back(decoder.TakeKey());
        if (got.back() == keys::kPaste) pastes.push_back(decoder.TakePastedKeys());
      }
    }
    EXPECT_EQ(got, c.keys);
    EXPECT_EQ(pastes, c.pastes);
    EXPECT_EQ(decoder.stage(), KeyDecoder::Stage::kIdle);
  }
}

TEST(KeyPaste, DiscardKeepsPastesAndAPasteUnderWay) {
  KeyDecoder decoder;
  for (char b : std::string("a\x1b[200~one\x1b[201~b\x1b[200~tw")) decoder.Feed(b, 1000);
  decoder.DiscardKeys();
  EXPECT_EQ(decoder.stage(), KeyDecoder::Stage::kPaste);
  for (char b : std::string("o\x1b[201~c")) decoder.Feed(b, 1000);
  std::vector<int> got;
  std::vector<std::vector<int>> pastes;
  while (decoder.HasKey()) {
    got.push_back(decoder.TakeKey());
    if (got.back() == keys::kPaste) pastes.push_back(decoder.TakePastedKeys());
  }
  EXPECT_EQ(got, (std::vector<int>{keys::kPaste, keys::kPaste, 'c'}));
  EXPECT_EQ(pastes, (std::vector<std::vector<int>>{{'o', 'n', 'e'}, {'t', 'w', 'o'}}));
}

// A paste longer than any field keeps its first bytes; the rest is read
// to its end mark and dropped, and the keys after it are keys again.
TEST(KeyPaste, AHugePasteKeepsItsFirstBytes) {
  KeyDecoder decoder;
  std::string bytes = "\x1b[200~" + std::string(KeyDecoder::kMaxPaste + 1000, 'p') + "\x1b[201~q";
  for (char b : bytes) decoder.Feed(static_cast<uint8_t>(b), 1000);
  ASSERT_EQ(decoder.TakeKey(), keys::kPaste);
  EXPECT_EQ(decoder.TakePastedKeys(), std::vector<int>(KeyDecoder::kMaxPaste, 'p'));
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), 'q');
}

}  // namespace
