// Writes the first inputs of each fuzz target into <folder>/<target>/, so
// that every run starts from inputs that reach deep into the code: index
// files as the system writes them, texts across chunk and block edges and
// at the line cap, the escape sequences of real terminals, and searches
// that match.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "store/paged_text.h"

namespace {

class SeedWriter {
 public:
  SeedWriter(const std::string& folder, const std::string& target)
      : folder_(std::filesystem::path(folder) / target) {
    std::filesystem::create_directories(folder_);
  }
  void Add(const std::string& bytes) {
    std::ofstream out(folder_ / ("seed-" + std::to_string(++count_)), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path folder_;
  int count_ = 0;
};

void IndexFileSeeds(SeedWriter& seeds) {
  Console console;
  for (int which = 0; which < fuzz::kIndexTexts; ++which) {
    auto text = std::make_unique<PagedText>();
    fuzz::UseText(*text, console.files, fuzz::IndexTextName(which), fuzz::IndexText(which));
    FUZZ_CHECK(BuildBlockTable(*text, console.files));
    const std::string control(1, static_cast<char>(which));
    const std::string atStart = IndexFileContent(*text, ViewPosition{1, 0, 0});
    // The reader must take the file as the system writes it, or the seeds
    // would never reach past its checks.
    fuzz::WritePath(text->indexFileName, atStart);
    FUZZ_CHECK(ReadIndexFile(*text, console.files, nullptr));
    seeds.Add(control + atStart);
    seeds.Add(control + IndexFileContent(*text, ViewPosition{text->lastBlock, text->lastPage, 23}));
    seeds.Add(control + atStart.substr(0, atStart.size() - 1));
    seeds.Add(control + atStart + "extra bytes");
    seeds.Add(control + atStart.substr(0, 14));
    // The same file with its length field kept as it stands.
    seeds.Add(std::string(1, static_cast<char>(0xF0 + which)) + atStart);
  }
}

void BlockTableSeeds(SeedWriter& seeds) {
  std::string crlf, lf, cr;
  for (int i = 1; i <= 300; ++i) {
    crlf += "line " + std::to_string(i) + "\r\n";
    lf += std::to_string(i) + "\n";
    cr += "c" + std::to_string(i) + "\r";
  }
  seeds.Add(crlf);
  seeds.Add(lf);
  seeds.Add(cr);
  seeds.Add("one line without an end\tand a tab");
  // Line 240 ends with a CR as the last byte of the first chunk and its LF
  // as the first byte of the second, so block 2 starts in the second.
  std::string edge;
  for (int i = 1; i < kLinesPerBlock; ++i) edge += "x\r\n";
  edge += std::string(kChunkSize - 1 - edge.size(), 'y') + "\r\n" + crlf;
  seeds.Add(edge);
  seeds.Add(std::string(5000, 'L') + "\r\nshort\r\n" + std::string(300, 'M'));
  // 240 lines, the last without a line end: the empty block 2 begins at
  // the text's end, after no line end, and its index file is still valid.
  seeds.Add(std::string(kLinesPerBlock - 1, '\n') + "z");
  // One line short of the cap, so that small changes land on either side.
  seeds.Add(std::string(kMaxLines - 1, '\n') + "x\r\ny\rz");
}

// Each byte soon after the last, as a terminal sends a key.
std::string Typed(const std::string& bytes) {
  std::string pairs;
  for (char c : bytes) {
    pairs += '\x01';
    pairs += c;
  }
  return pairs;
}

void KeyDecoderSeeds(SeedWriter& seeds) {
  const char* const sequences[] = {
      "\x1b[A",
      "\x1b[5;5~",
      "\x1b[6;3~",
      "\x1bOP",
      "\x1b[[A",
      "\x1b[6^",
      "\x1b[21~",
      "\x1b[1;2A",
      "\x1bOM",
      "ab\x7f\r\t",
      "\x1b[H",
      "\x1b[999999~",
      // Alt as an Esc in front, the wheel in both forms, and a paste.
      "\x1b\x1b[6~",
      "\x1b\x1b\x1b[5~",
      "\x1b[<64;3;4M",
      "\x1b[Ma!!",
      "\x1b[200~a\x1b[B\x1b[201~",
  };
  for (const char* sequence : sequences) seeds.Add(Typed(sequence));
  // A lone Esc, a wait past its time, then a key.
  seeds.Add(Typed("\x1b") + std::string("\xbf\x00", 2) + Typed("q"));
  // An Esc and its "[" just inside and just outside the time limit.
  seeds.Add(Typed("\x1b") + "\xc4[" + Typed("B"));
  seeds.Add(Typed("\x1b") + "\xc6[" + Typed("B"));
  // A sequence cut short by the discarding of keys typed ahead.
  seeds.Add(Typed("\x1b[") +
            "\x39"
            "5" +
            Typed("~z"));
}

void PatternSearchSeeds(SeedWriter& seeds) {
  const std::string startOne("\x01\x00", 2);
  seeds.Add(startOne + '\x02' + "bcabcabc");
  seeds.Add(startOne + '\x03' + "a?cabc");
  seeds.Add(startOne + static_cast<char>(0x80 | 0x40 | 5) + "Hello, hello world");
  seeds.Add(std::string("\x03\x00", 2) + '\x02' + "LLHello");
  seeds.Add("  -42");
  seeds.Add("1 000 and 99999999999");
}

void UnicodeTextSeeds(SeedWriter& seeds) {
  seeds.Add(
      "\x52\x04"
      "Der \xC3\x84rger \xC3\xBC"
      "ber caf\xC3\xA9");
  seeds.Add(
      "\x36\x08"
      "\xE6\xBC\xA2\xE5\xAD\x97 wide \xF0\x9F\x99\x82 e\xCC\x81\tx");
  seeds.Add(
      "\x22\x01"
      "bad \xFF\xFE \xE6\xBC \xC0\xAF \xED\xA0\x80 \xC2\x85 \xE2\x80\xAE");
  seeds.Add(
      "\x33\x02"
      "caf\xE9 na\xEFve \xC9T\xC9");
}

// A settings byte, the length of the word list, the list and the text.
void OnePassSeeds(SeedWriter& seeds) {
  auto add = [&](uint8_t settings, const std::string& list, const std::string& text) {
    seeds.Add(std::string(1, static_cast<char>(settings)) +
              std::string(1, static_cast<char>(list.size())) + list + text);
  };
  // Once, with END: words found, one in part, one by "?".
  add(0x04, "the\r\nbook\r\nb?ok\r\nEND\r\n", "The book of the\r\nbooks, the-book.\r\n");
  // 64 copies of short lines of every line end: many blocks, several
  // pieces of the pass, small groups.
  add(0x6C, "a\r\nb\nc\rd\r\nab\r\nzz\r\n", "a b\nc\r\nd\rab\n\rzz x\r\n");
  // UTF-8, 32 copies, no final line end.
  add(0x56, "caf\xC3\xA9\r\n\xC3\x84rger\r\n\xCF\x83\r\n",
      "CAF\xC3\x89 \xC3\xA4rger \xCE\xA3\xCF\x82\r\n\xE6\xBC\xA2 \xFF caf\xC3\xA9");
  // CP437 and Latin-1: bytes above ASCII in words and text.
  add(0x21,
      "\x8E"
      "ber\r\nna\xEFve\r\n",
      "\x8E"
      "ber na\xEFve \x8E"
      "berall\r\n");
  add(0x33, "caf\xE9\r\n\xC9T\xC9\r\n", "caf\xE9 CAF\xC9 \xE9t\xE9\r\n");
  // Case counts (the top bit), in UTF-8, Latin-1 and CP437, with words
  // holding "?": each case its own, the Kelvin sign no K.
  add(0x86, "\xC3\x84rger\r\n\xC3\xA4rger\r\nK?ng\r\nking\r\n?\xC3\xA9\r\n",
      "\xC3\x84rger \xC3\xA4RGER \xE2\x84\xAAing King\r\nking \xC3\xA9\xC3\xA9 "
      "\xC3\x89\xC3\xA9\r\n");
  add(0x87, "caf\xE9\r\nCAF\xC9\r\nC?F\xC9\r\n", "caf\xE9 CAF\xC9 Caf\xE9\r\n");
  add(0x85, "The\r\nthe\r\nT?e\r\n?HE\r\n", "The the THE tHe\r\n");
  // A "?" that stands for itself, written "\\?", alone and with a
  // wildcard.
  add(0x04, "why\\?\r\n\\?\r\nw?y\\?\r\nwhy\r\nEND\r\n", "Why? why?? why! a?b ?\r\n");
}

void ConfigFileSeeds(SeedWriter& seeds) {
  seeds.Add(
      "# folio and concord\n--encoding=utf-8\n\n[folio]\n--mouse\n--tabs 4\n"
      "[concord]\n--index=cache\n");
  seeds.Add("--tabs='4'\n  # comment\r\n\"--a b\" c\\ d\n[folio]\n");
  seeds.Add("[pager]\n--mouse\n");
  seeds.Add("--encoding 'open\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  SeedWriter index(argv[1], "index_file");
  IndexFileSeeds(index);
  SeedWriter table(argv[1], "block_table");
  BlockTableSeeds(table);
  SeedWriter keys(argv[1], "key_decoder");
  KeyDecoderSeeds(keys);
  SeedWriter search(argv[1], "pattern_search");
  PatternSearchSeeds(search);
  SeedWriter unicode(argv[1], "unicode_text");
  UnicodeTextSeeds(unicode);
  SeedWriter onePass(argv[1], "one_pass");
  OnePassSeeds(onePass);
  SeedWriter config(argv[1], "config_file");
  ConfigFileSeeds(config);
  return 0;
}
