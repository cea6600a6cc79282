// The index file: its name, its bytes as written, every way a file is
// rejected, the save offer and its failure, and the bookmark update.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "console/text_screen.h"
#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

void Set16(std::string& bytes, size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Set32(std::string& bytes, size_t at, int64_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(IndexFileName, FromTheLastPathComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"story.txt", "story.NDX"},
      // With more dots the last one counts, so that names alike up to a
      // later dot keep indexes of their own.
      {"a.b.c", "a.b.NDX"},
      {"notes.2024.txt", "notes.2024.NDX"},
      {"notes.2025.txt", "notes.2025.NDX"},
      {"archive.tar.gz", "archive.tar.NDX"},
      {"notes", "notes.NDX"},
      {"story.", "story.NDX"},
      {"v1.2/story", "v1.2/story.NDX"},
      {"v1.2/story.doc", "v1.2/story.NDX"},
      {"v1.2/notes.2024.txt", "v1.2/notes.2024.NDX"},
      {"./story.txt", "./story.NDX"},
      {"../story", "../story.NDX"},
      {".profile", ".profile.NDX"},
      {".profile.txt", ".profile.NDX"},
      {"dir/.hidden.txt", "dir/.hidden.NDX"},
      {"/abs/path/Story.TXT", "/abs/path/Story.NDX"},
      {"with blank.txt ", "with blank.NDX"},
  };
  for (const auto& [name, index] : cases) EXPECT_EQ(IndexFileName(name), index) << name;
}

class IndexFileTest : public StoreTest {
 protected:
  // 1,490 lines of 4 bytes: 7 blocks, 50 lines in the last, 5,960 bytes.
  void UseSevenBlocks() {
    std::string bytes;
    for (int i = 0; i < 1490; ++i) bytes += "ab\r\n";
    UseText(bytes);
    Build();
  }
  std::string IndexBytes() const { return TempDir::Read(text->indexFileName); }
  bool Read(ViewPosition* bookmark = nullptr) {
    return ReadIndexFile(*text, console.files, bookmark);
  }
};

// The file as written for the seven-block text, by hand: -5960, the
// bookmark 1/0/0, lastBlock 7, lastPage 2, then entries 2..8.
const std::string kSevenBlocksIndex = FromHex(
    "B8E8FFFF 0100 0000 0000 0700 0200"
    " C0030000 80070000 400B0000 000F0000 C0120000 80160000 48170000");

TEST_F(IndexFileTest, WrittenByteForByteAfterY) {
  UseSevenBlocks();
  terminal.keys = {'Y'};
  EXPECT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
  EXPECT_EQ(IndexBytes(), kSevenBlocksIndex);
  EXPECT_EQ(IndexFileContent(*text, ViewPosition{}), kSevenBlocksIndex);

  // The offer as it stood when the key was read, with its tone.
  ASSERT_EQ(terminal.shownAtKey.size(), 1u);
  const TextScreen& offer = terminal.shownAtKey[0];
  const std::string message =
      "Save Index to disk for faster future loading (Y/N - only 42 bytes) ?  ";
  EXPECT_EQ(offer.RowText(25).substr(0, message.size()), message);
  EXPECT_EQ(offer.At(25, 1).attribute, 7);
  EXPECT_EQ(offer.cursorRow, 25);
  EXPECT_EQ(offer.cursorColumn, 75);
  EXPECT_EQ(terminal.bells, 1);
}

TEST_F(IndexFileTest, BookmarkFieldsInOrder) {
  UseSevenBlocks();
  std::string content = IndexFileContent(*text, ViewPosition{3, 10, 23});
  EXPECT_EQ(content.substr(4, 6), FromHex("0300 0A00 1700"));
  EXPECT_EQ(content.substr(10), kSevenBlocksIndex.substr(10));
}

TEST_F(IndexFileTest, OnlyYOrYWritesTheFile) {
  UseSevenBlocks();
  for (int key : {int{'n'}, int{'N'}, 13, 27, int{' '}, -81}) {
    terminal.keys = {key, 'Y'};
    EXPECT_FALSE(SaveIndexFile(*text, console.files, ViewPosition{})) << key;
    EXPECT_FALSE(fs::exists(text->indexFileName)) << key;
    // The answer was used up, the next key was not touched.
    EXPECT_EQ(terminal.keys.size(), 1u);
  }
  terminal.keys = {'y'};
  EXPECT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
  EXPECT_EQ(IndexBytes(), kSevenBlocksIndex);
}

TEST_F(IndexFileTest, SmallAndHugeTextsAreNeverOffered) {
  struct Case {
    int lines;
    bool offered;
    const char* size;
  };
  for (const Case& c : {Case{1199, false, ""}, Case{1200, true, "38"}}) {
    UseText(NumberedLines(c.lines).bytes);
    Build();
    terminal.shownAtKey.clear();
    terminal.keys = {'Y'};
    EXPECT_EQ(SaveIndexFile(*text, console.files, ViewPosition{}), c.offered) << c.lines;
    EXPECT_EQ(terminal.shownAtKey.size(), c.offered ? 1u : 0u);
    if (c.offered) {
      EXPECT_NE(terminal.shownAtKey[0].RowText(25).find(std::string("only ") + c.size + " bytes"),
                std::string::npos);
    }
  }

  // A text of 2 GiB cannot be named by the file's 32-bit length.
  UseSevenBlocks();
  fs::remove(text->indexFileName);
  text->textLength = kIndexableLength;
  terminal.shownAtKey.clear();
  terminal.keys = {'Y'};
  EXPECT_FALSE(SaveIndexFile(*text, console.files, ViewPosition{}));
  EXPECT_TRUE(terminal.shownAtKey.empty());
  EXPECT_FALSE(fs::exists(text->indexFileName));
}

TEST_F(IndexFileTest, AValidFileFillsTheTableAndTheBookmark) {
  UseSevenBlocks();
  const auto built = text->blockTable;
  std::string content = IndexFileContent(*text, ViewPosition{7, 2, 23});
  // Extra bytes behind the offsets are ignored.
  dir.Write("story.NDX", content + "trailing bytes");
  std::ranges::fill(text->blockTable, -7);
  text->lastBlock = 0;
  text->lastPage = 0;
  ViewPosition bookmark{0, 0, 0};
  int freeHandle = LowestFreeHandle();
  EXPECT_TRUE(Read(&bookmark));
  // The file stays open for the bookmark, and only it.
  EXPECT_EQ(text->indexFile.get(), freeHandle);
  text->indexFile.Reset();
  EXPECT_EQ(LowestFreeHandle(), freeHandle);
  EXPECT_EQ(bookmark, (ViewPosition{7, 2, 23}));
  EXPECT_EQ(text->lastBlock, 7);
  EXPECT_EQ(text->lastPage, 2);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(text->blockTable[k], built[k]) << k;
  // Concord passes no bookmark.
  EXPECT_TRUE(Read(nullptr));
}

struct Fault {
  const char* name;
  std::function<void(std::string&, int64_t textLength)> apply;
};

class InvalidIndexFile : public IndexFileTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(InvalidIndexFile, IsRejectedAndLeavesEverythingAsItWas) {
  UseSevenBlocks();
  std::string content = IndexFileContent(*text, ViewPosition{1, 0, 0});
  GetParam().apply(content, text->textLength);
  dir.Write("story.NDX", content);
  std::ranges::fill(text->blockTable, -7);
  text->lastBlock = 99;
  text->lastPage = 98;
  ViewPosition bookmark{0, 0, 0};
  int freeHandle = LowestFreeHandle();
  EXPECT_FALSE(Read(&bookmark));
  EXPECT_EQ(LowestFreeHandle(), freeHandle);
  EXPECT_EQ(bookmark, (ViewPosition{0, 0, 0}));
  EXPECT_EQ(text->lastBlock, 99);
  EXPECT_EQ(text->lastPage, 98);
  for (int64_t entry : text->blockTable) ASSERT_EQ(entry, -7);
}

// The offsets of the seven blocks follow the 14 header bytes.
constexpr size_t kFirstOffset = 14;
constexpr size_t kLastOffset = 14 + 6 * 4;

// Pads the file with offsets at the end of the text, so that a lastBlock
// larger than 7 finds all its offsets and only its value can be the fault.
void SetLastBlockWithOffsets(std::string& bytes, int64_t textLength, int lastBlock) {
  Set16(bytes, 10, lastBlock);
  while (bytes.size() < 14 + 4 * static_cast<size_t>(std::max(lastBlock, 7))) {
    bytes.append(4, '\0');
    Set32(bytes, bytes.size() - 4, textLength);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InvalidIndexFile,
    ::testing::Values(
        Fault{"LengthOneMore", [](std::string& b, int64_t n) { Set32(b, 0, -(n + 1)); }},
        Fault{"LengthNotNegated", [](std::string& b, int64_t n) { Set32(b, 0, n); }},
        Fault{"LastBlockZero", [](std::string& b, int64_t) { Set16(b, 10, 0); }},
        Fault{"LastBlockNegative", [](std::string& b, int64_t) { Set16(b, 10, -1); }},
        Fault{"LastBlock736",
              [](std::string& b, int64_t n) { SetLastBlockWithOffsets(b, n, 736); }},
        Fault{"LastBlockPastTheOffsets", [](std::string& b, int64_t) { Set16(b, 10, 8); }},
        Fault{"LastPage11", [](std::string& b, int64_t) { Set16(b, 12, 11); }},
        Fault{"LastPageNegative", [](std::string& b, int64_t) { Set16(b, 12, -1); }},
        Fault{"BookmarkBlockZero", [](std::string& b, int64_t) { Set16(b, 4, 0); }},
        Fault{"BookmarkBlockPastLast", [](std::string& b, int64_t) { Set16(b, 4, 8); }},
        Fault{"BookmarkBlockNegative", [](std::string& b, int64_t) { Set16(b, 4, -1); }},
        Fault{"BookmarkPage11", [](std::string& b, int64_t) { Set16(b, 6, 11); }},
        Fault{"BookmarkPageNegative", [](std::string& b, int64_t) { Set16(b, 6, -1); }},
        Fault{"BookmarkLine24", [](std::string& b, int64_t) { Set16(b, 8, 24); }},
        Fault{"BookmarkLineNegative", [](std::string& b, int64_t) { Set16(b, 8, -1); }},
        Fault{"OffsetsDecrease", [](std::string& b, int64_t) { Set32(b, kFirstOffset + 4, 959); }},
        Fault{"OffsetNegative", [](std::string& b, int64_t) { Set32(b, kFirstOffset, -1); }},
        Fault{"OffsetPastTheText", [](std::string& b, int64_t n) { Set32(b, kLastOffset, n + 1); }},
        Fault{"OneByteShort", [](std::string& b, int64_t) { b.pop_back(); }},
        Fault{"HeaderOnly", [](std::string& b, int64_t) { b.resize(14); }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(IndexFileTest, PresentFromFourteenBytes) {
  UseSevenBlocks();
  EXPECT_FALSE(IndexFilePresent(*text, console.files));
  dir.Write("story.NDX", kSevenBlocksIndex.substr(0, 13));
  EXPECT_FALSE(IndexFilePresent(*text, console.files));
  dir.Write("story.NDX", kSevenBlocksIndex.substr(0, 14));
  EXPECT_TRUE(IndexFilePresent(*text, console.files));
  // A folder of that name is no index file.
  fs::remove(text->indexFileName);
  fs::create_directory(text->indexFileName);
  EXPECT_FALSE(IndexFilePresent(*text, console.files));
}

TEST_F(IndexFileTest, AnIndexNamedLikeTheTextIsNeverReadNorWritten) {
  std::string bytes;
  for (int i = 0; i < 1490; ++i) bytes += "ab\r\n";
  UseText(bytes, "story.NDX");
  Build();
  ASSERT_EQ(text->indexFileName, text->textFileName);
  EXPECT_FALSE(IndexFilePresent(*text, console.files));
  terminal.keys = {'Y'};
  EXPECT_FALSE(SaveIndexFile(*text, console.files, ViewPosition{}));
  EXPECT_EQ(TempDir::Read(text->textFileName), bytes);
}

TEST_F(IndexFileTest, AnIndexNameThatStandsForTheTextIsNeverReadNorWritten) {
  // A second name of the text at the index file's name, as a file system
  // that does not tell case gives to story.ndx beside story.NDX.
  std::string bytes;
  for (int i = 0; i < 1490; ++i) bytes += "ab\r\n";
  UseText(bytes, "story.txt");
  Build();
  ASSERT_EQ(link(text->textFileName.c_str(), text->indexFileName.c_str()), 0);
  EXPECT_FALSE(IndexFilePresent(*text, console.files));
  terminal.keys = {'Y'};
  EXPECT_FALSE(SaveIndexFile(*text, console.files, ViewPosition{}));
  EXPECT_TRUE(terminal.shownAtKey.empty());
  EXPECT_EQ(TempDir::Read(text->textFileName), bytes);
  EXPECT_EQ(TempDir::Read(text->indexFileName), bytes);
}

TEST_F(IndexFileTest, AHugeTextNeverMatches) {
  UseSevenBlocks();
  // -2^31 fits the field, but no text of 2 GiB is ever given an index.
  std::string content = kSevenBlocksIndex;
  Set32(content, 0, -kIndexableLength);
  dir.Write("story.NDX", content);
  text->textLength = kIndexableLength;
  EXPECT_FALSE(Read());
}

TEST_F(IndexFileTest, TruncatedAndRandomFilesAreRejectedWithinBounds) {
  UseSevenBlocks();
  for (size_t size = 0; size < kSevenBlocksIndex.size(); ++size) {
    dir.Write("story.NDX", kSevenBlocksIndex.substr(0, size));
    EXPECT_FALSE(Read()) << size;
  }
  dir.Write("story.NDX", kSevenBlocksIndex);
  EXPECT_TRUE(Read());

  // Random files, half of them with the right length in front and a
  // lastBlock near the valid range, so the later checks are reached too.
  std::mt19937 random(20240611);
  int valid = 0;
  for (int round = 0; round < 1000; ++round) {
    std::string bytes(random() % 3100, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    if (round % 2 == 0 && bytes.size() >= 14) {
      Set32(bytes, 0, -text->textLength);
      Set16(bytes, 4, 1);
      Set16(bytes, 6, 0);
      Set16(bytes, 8, 0);
      Set16(bytes, 10, static_cast<int>(random() % 740) - 2);
      Set16(bytes, 12, static_cast<int>(random() % 12));
      // Offsets that rise now and then stay inside the text.
      for (size_t at = 14; at + 4 <= bytes.size(); at += 4) {
        Set32(bytes, at, round % 4 == 0 ? text->textLength : static_cast<int64_t>(random() % 7000));
      }
    }
    dir.Write("story.NDX", bytes);
    text->lastBlock = 0;
    if (!Read()) continue;
    ++valid;
    ASSERT_GE(text->lastBlock, 1);
    ASSERT_LE(text->lastBlock, kMaxBlocks);
    ASSERT_LE(text->lastPage, kLastPageGroup);
    ASSERT_GE(bytes.size(), 14 + 4 * static_cast<size_t>(text->lastBlock));
    for (int k = 2; k <= text->lastBlock + 1; ++k) {
      ASSERT_LE(text->blockTable[k - 1], text->blockTable[k]);
      ASSERT_LE(text->blockTable[k], text->textLength);
    }
  }
  // The rounds with offsets at the end of the text are valid when their
  // lastBlock and lastPage are in range and the file is long enough.
  EXPECT_GT(valid, 0);
}

TEST_F(IndexFileTest, TheBookmarkUpdateChangesBytes4To9Only) {
  UseSevenBlocks();
  terminal.keys = {'Y'};
  ASSERT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
  // Bytes behind the table, which the reader ignores, stay too.
  std::string before = IndexBytes() + "tail";
  dir.Write("story.NDX", before);
  TempDir::Age(text->textFileName, 120);
  ASSERT_TRUE(ReadIndexFile(*text, console.files, nullptr));
  SaveBookmark(*text, console.files, ViewPosition{5, 3, 17});
  std::string after = IndexBytes();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
  EXPECT_EQ(after.substr(4, 6), FromHex("0500 0300 1100"));
  EXPECT_EQ(after.substr(10), before.substr(10));

  // A file too short to hold the length is left as it was; a missing one
  // is not made.
  dir.Write("story.NDX", "abc");
  SaveBookmark(*text, console.files, ViewPosition{5, 3, 17});
  EXPECT_EQ(IndexBytes(), "abc");
  fs::remove(text->indexFileName);
  SaveBookmark(*text, console.files, ViewPosition{5, 3, 17});
  EXPECT_FALSE(fs::exists(text->indexFileName));
}

TEST_F(IndexFileTest, ASymbolicLinkAtTheNameIsReplacedNotWrittenThrough) {
  UseSevenBlocks();
  std::string target = dir.Write("target.dat", "keep me");
  fs::create_symlink(target, text->indexFileName);
  terminal.keys = {'Y'};
  EXPECT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
  EXPECT_FALSE(fs::is_symlink(text->indexFileName));
  EXPECT_EQ(IndexBytes(), kSevenBlocksIndex);
  EXPECT_EQ(TempDir::Read(target), "keep me");
}

TEST_F(IndexFileTest, ASaveThatFailsLeavesTheEarlierFileAndSaysSo) {
  UseSevenBlocks();
  // An earlier index file stands at the name, and the text is edited in
  // place after start-up: the offer comes, but the table is stale and is
  // not written.
  dir.Write("story.NDX", "kept");
  {
    std::fstream file(text->textFileName, std::ios::in | std::ios::out);
    file.write("ba", 2);
  }
  terminal.keys = {'Y', 'x', 'z'};
  EXPECT_FALSE(SaveIndexFile(*text, console.files, ViewPosition{}));
  // Two tones (the offer and the error), two keys used (the answer and the
  // key after the error), and the message alone on row 25: no tail of the
  // longer offer is left.
  EXPECT_EQ(terminal.bells, 2);
  EXPECT_EQ(terminal.keys.size(), 1u);
  const std::string message = "Error creating Index file.  Any key . . .";
  EXPECT_EQ(terminal.lastShown.RowText(25),
            message + std::string(kScreenColumns - message.size(), ' '));
  EXPECT_EQ(IndexBytes(), "kept");
  // Nothing was left behind in the folder: the text, the earlier index
  // file, standard output.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// In a folder that may not be written, the offer comes only where the
// save can succeed: where a plain index file of one name stands there that
// may be written in place.
struct LockedFolder {
  const char* name;
  const char* index;  // "" for none, "file", "link" or "two names"
  mode_t mode;        // of the index file, or of the file the link names
  bool offered;
};

class LockedFolderTest : public IndexFileTest,
                         public ::testing::WithParamInterface<LockedFolder> {};

TEST_P(LockedFolderTest, OffersOnlyWhereTheIndexCanBeWritten) {
  const LockedFolder& c = GetParam();
  UseSevenBlocks();
  const std::string earlier = "an earlier index file of another text";
  const std::string index = text->indexFileName;
  const std::string elsewhere = dir.File("elsewhere");
  const std::string kind = c.index;
  if (kind == "file" || kind == "two names") {
    dir.Write("story.NDX", earlier);
    ASSERT_EQ(chmod(index.c_str(), c.mode), 0);
    if (kind == "two names") {
      ASSERT_EQ(link(index.c_str(), dir.File("second.NDX").c_str()), 0);
    }
  } else if (kind == "link") {
    fs::create_directory(elsewhere);
    const std::string target = dir.Write("elsewhere/target", earlier);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    fs::create_symlink(target, index);
  }
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  std::string report;
  const bool ran = RunUnprivileged(
      [&] {
        ScriptedTerminal keys{'Y', 'x'};
        console.terminal = &keys;
        const bool saved = SaveIndexFile(*text, console.files, ViewPosition{});
        return std::to_string(keys.shownAtKey.size()) + (saved ? " saved" : " not saved");
      },
      report);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  if (!ran) GTEST_SKIP() << report;
  // One key awaited: the answer to the offer, which then succeeded.
  EXPECT_EQ(report, c.offered ? "1 saved" : "0 not saved");
  if (kind == "file" || kind == "two names") {
    EXPECT_EQ(IndexBytes(), c.offered ? kSevenBlocksIndex : earlier);
  } else if (kind == "link") {
    EXPECT_TRUE(fs::is_symlink(index));
    EXPECT_EQ(TempDir::Read(dir.File("elsewhere/target")), earlier);
  } else {
    EXPECT_FALSE(fs::exists(index));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockedFolderTest,
    ::testing::Values(LockedFolder{"NoIndexFile", "", 0, false},
                      LockedFolder{"AReadOnlyIndexFile", "file", 0444, false},
                      LockedFolder{"AWritableIndexFile", "file", 0666, true},
                      LockedFolder{"AWritableIndexFileOfTwoNames", "two names", 0666, false},
                      LockedFolder{"ALinkToAWritableFile", "link", 0666, false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

FileTime ModifiedOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

void SetModified(const std::string& path, FileTime time) {
  const timespec times[2] = {{0, UTIME_OMIT}, {time.seconds, time.nanoseconds}};
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

FileTime Plus(FileTime time, int64_t nanoseconds) {
  int64_t total = time.nanoseconds + nanoseconds;
  int64_t carry = total >= 0 ? total / 1000000000 : (total - 999999999) / 1000000000;
  return {time.seconds + carry, total - carry * 1000000000};
}

// A text may change and keep its length. The index file written for it
// before is then rejected when the text is newer than it (to the
// nanosecond, an equal time counting as newer), or when one of its blocks
// does not begin just after a line end of the text.
struct StaleCase;

class StaleIndexFile : public IndexFileTest, public ::testing::WithParamInterface<StaleCase> {
 public:
  PagedText& Text() { return *text; }
  TempDir& Dir() { return dir; }
};

struct StaleCase {
  const char* name;
  // Changes the text or the index file after a valid one was written.
  std::function<void(StaleIndexFile&, const std::string& index)> change;
  bool valid;
};

TEST_P(StaleIndexFile, IsRejectedAsAnInvalidOne) {
  UseSevenBlocks();
  dir.Write("story.NDX", kSevenBlocksIndex);
  GetParam().change(*this, text->indexFileName);
  // The start-up opens the text as it is now.
  ASSERT_TRUE(OpenText(*text, console.files));
  std::ranges::fill(text->blockTable, -7);
  EXPECT_EQ(Read(), GetParam().valid);
  // A rejected file leaves the table alone.
  if (!GetParam().valid) {
    EXPECT_EQ(text->blockTable[2], -7);
  }
}

// Puts bytes at offset of the text in place: the length stays.
void Overwrite(StaleIndexFile& test, int64_t offset, const std::string& bytes) {
  std::fstream file(test.Text().textFileName, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleIndexFile,
    ::testing::Values(
        StaleCase{"AsWritten", [](StaleIndexFile&, const std::string&) {}, true},
        StaleCase{"TextANanosecondOlder",
                  [](StaleIndexFile& s, const std::string& index) {
                    SetModified(s.Text().textFileName, Plus(ModifiedOf(index), -1));
                  },
                  true},
        StaleCase{"TextOfTheSameInstant",
                  [](StaleIndexFile& s, const std::string& index) {
                    SetModified(s.Text().textFileName, ModifiedOf(index));
                  },
                  false},
        StaleCase{"TextANanosecondNewer",
                  [](StaleIndexFile& s, const std::string& index) {
                    SetModified(s.Text().textFileName, Plus(ModifiedOf(index), 1));
                  },
                  false},
        // A typo fixed after the index was written: "ab" becomes "ba" in
        // line 3. The lines have not moved, but only a pass could tell.
        StaleCase{"TypoFixedAfterTheIndex",
                  [](StaleIndexFile& s, const std::string&) { Overwrite(s, 8, "ba"); }, false},
        // The index file is copied in from a text of the same length whose
        // lines are longer: block 3 begins inside a line of this one.
        StaleCase{"ABlockInsideALine",
                  [](StaleIndexFile& s, const std::string& index) {
                    std::string bytes = kSevenBlocksIndex;
                    Set32(bytes, 18, 3 * 960 - 2);
                    s.Dir().Write("story.NDX", bytes);
                    TempDir::Age(s.Text().textFileName, 120);
                    EXPECT_LT(ModifiedOf(s.Text().textFileName), ModifiedOf(index));
                  },
                  false},
        StaleCase{"ABlockOneByteLate",
                  [](StaleIndexFile& s, const std::string&) {
                    std::string bytes = kSevenBlocksIndex;
                    Set32(bytes, kFirstOffset + size_t{4} * 5, 6 * 960 + 1);
                    s.Dir().Write("story.NDX", bytes);
                  },
                  false},
        StaleCase{"ABlockAtTheStart",
                  [](StaleIndexFile& s, const std::string&) {
                    std::string bytes = kSevenBlocksIndex;
                    Set32(bytes, kFirstOffset, 0);
                    s.Dir().Write("story.NDX", bytes);
                  },
                  false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The index the save writes is read back as valid whatever the line ends,
// also for a text changed in the very second in which its index is
// written. A text dated in the future is never taken as unchanged: an
// index newer than it would hide the changes made before that time comes,
// so its table is built at every start.
struct SavedCase {
  const char* name;
  const char* ending;
  int textAgeSeconds;  // negative: in the future
  bool readBack;
  // 1,440 lines, the last without a line end: the empty block 7 begins at
  // the text's end, after no line end.
  bool lastLineOpen = false;
};

class SavedIndexFile : public IndexFileTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedIndexFile, IsReadBackAsValid) {
  const SavedCase& c = GetParam();
  std::string bytes = NumberedLines(c.lastLineOpen ? 1440 : 1500, {c.ending}).bytes;
  if (c.lastLineOpen) bytes.resize(bytes.size() - std::string(c.ending).size());
  UseText(bytes);
  if (c.textAgeSeconds != kTextAge) {
    TempDir::Age(text->textFileName, c.textAgeSeconds);
    ASSERT_TRUE(OpenText(*text, console.files));
  }
  Build();
  const auto built = text->blockTable;
  if (c.lastLineOpen) {
    ASSERT_EQ(text->lastBlock, 7);
    ASSERT_EQ(text->blockTable[7], text->textLength);
  }
  terminal.keys = {'Y'};
  // A text dated too far ahead can have no index newer than itself, which
  // the next start would take: it is offered none.
  const bool saved = SaveIndexFile(*text, console.files, ViewPosition{});
  ASSERT_EQ(saved, c.readBack);
  if (!saved) {
    EXPECT_FALSE(fs::exists(text->indexFileName));
    return;
  }
  EXPECT_GT(ModifiedOf(text->indexFileName), ModifiedOf(text->textFileName));
  std::ranges::fill(text->blockTable, -7);
  EXPECT_EQ(Read(), c.readBack);
  if (c.readBack) {
    EXPECT_EQ(text->blockTable, built);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedIndexFile,
                         ::testing::Values(SavedCase{"CrLf", "\r\n", 60, true},
                                           SavedCase{"LfAlone", "\n", 60, true},
                                           SavedCase{"CrAlone", "\r", 60, true},
                                           SavedCase{"TextOfNow", "\r\n", 0, true},
                                           SavedCase{"TextOfTheNextSecond", "\r\n", -1, true},
                                           SavedCase{"TextOfTomorrow", "\r\n", -86400, false},
                                           SavedCase{"LastLineOpen", "\r\n", 60, true, true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A text that changed between start-up and the save would get an index of
// a table made from what it was: nothing is written, and the error shows.
struct ChangedBeforeSave {
  const char* name;
  std::function<void(const std::string& textName, TempDir& dir)> change;
  bool saved;
};

class TextChangedBeforeTheSave : public IndexFileTest,
                                 public ::testing::WithParamInterface<ChangedBeforeSave> {};

TEST_P(TextChangedBeforeTheSave, WritesNoIndex) {
  UseSevenBlocks();
  GetParam().change(text->textFileName, dir);
  terminal.keys = {'Y', 'x'};
  EXPECT_EQ(SaveIndexFile(*text, console.files, ViewPosition{}), GetParam().saved);
  EXPECT_EQ(fs::exists(text->indexFileName), GetParam().saved);
  EXPECT_EQ(terminal.bells, GetParam().saved ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextChangedBeforeTheSave,
    ::testing::Values(ChangedBeforeSave{"Unchanged", [](const std::string&, TempDir&) {}, true},
                      ChangedBeforeSave{"EditedInPlace",
                                        [](const std::string& name, TempDir&) {
                                          std::fstream file(name, std::ios::in | std::ios::out);
                                          file.write("ba", 2);
                                        },
                                        false},
                      ChangedBeforeSave{"ReplacedByRename",
                                        [](const std::string& name, TempDir& dir) {
                                          std::string other =
                                              dir.Write("other.txt", TempDir::Read(name));
                                          TempDir::Age(other, 120);
                                          fs::rename(other, name);
                                        },
                                        false},
                      ChangedBeforeSave{"Removed",
                                        [](const std::string& name, TempDir&) { fs::remove(name); },
                                        false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The bookmark goes only to the index file in use: not through a link put
// at its name, not into another file put there. It leaves the file's time
// as it was, which ties the file to its text.
struct BookmarkTarget {
  const char* name;
  // Puts something at the index file's name; returns the file whose bytes
  // must then stay as they are, or "" when the bookmark is written.
  std::function<std::string(const std::string& index, TempDir& dir)> replace;
};

class BookmarkTargetTest : public IndexFileTest,
                           public ::testing::WithParamInterface<BookmarkTarget> {};

TEST_P(BookmarkTargetTest, OnlyTheFileInUseGetsTheBookmark) {
  UseSevenBlocks();
  terminal.keys = {'Y'};
  ASSERT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
  const FileTime written = ModifiedOf(text->indexFileName);
  const std::string kept = GetParam().replace(text->indexFileName, dir);
  const std::string before = kept.empty() ? IndexBytes() : TempDir::Read(kept);
  SaveBookmark(*text, console.files, ViewPosition{5, 3, 17});
  if (kept.empty()) {
    EXPECT_EQ(IndexBytes().substr(4, 6), FromHex("0500 0300 1100"));
    EXPECT_EQ(ModifiedOf(text->indexFileName), written);
  } else {
    EXPECT_EQ(TempDir::Read(kept), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookmarkTargetTest,
    ::testing::Values(BookmarkTarget{"TheFileInUse",
                                     [](const std::string&, TempDir&) { return std::string(); }},
                      BookmarkTarget{"ALinkToAnotherIndex",
                                     [](const std::string& index, TempDir& dir) {
                                       std::string other =
                                           dir.Write("other.NDX", TempDir::Read(index));
                                       fs::remove(index);
                                       fs::create_symlink(other, index);
                                       return other;
                                     }},
                      // The file in use keeps its bookmark wherever its
                      // name went: it is written through the handle held.
                      BookmarkTarget{"TheFileInUseMovedBehindALink",
                                     [](const std::string& index, TempDir& dir) {
                                       std::string moved = dir.File("moved.NDX");
                                       fs::rename(index, moved);
                                       fs::create_symlink(moved, index);
                                       return std::string();
                                     }},
                      BookmarkTarget{"AnotherFileRenamedOverIt",
                                     [](const std::string& index, TempDir& dir) {
                                       std::string other =
                                           dir.Write("other.NDX", TempDir::Read(index));
                                       fs::rename(other, index);
                                       return index;
                                     }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// No save is offered that can only fail, or whose file the next start
// would refuse: the question is not asked (no bell, no key read) and
// nothing is written.
TEST_F(IndexFileTest, NoSaveIsOfferedThatCannotBeWrittenOrUsed) {
  std::string bytes;
  for (int i = 0; i < 1490; ++i) bytes += "ab\r\n";
  const struct {
    const char* name;
    std::string textName;
    std::function<void(const std::string& text, const std::string& index)> arrange;
  } cases[] = {
      // 252 letters and ".NDX" make a name longer than a folder takes.
      {"an index name too long", std::string(252, 'n'), nullptr},
      {"a folder at the index name", "story.txt",
       [](const std::string&, const std::string& index) { fs::create_directory(index); }},
      {"a text dated in the future", "story.txt",
       [](const std::string& textName, const std::string&) { TempDir::Age(textName, -86400); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text = std::make_unique<PagedText>();
    UseText(bytes, c.textName);
    if (c.arrange) c.arrange(text->textFileName, text->indexFileName);
    ASSERT_TRUE(OpenText(*text, console.files));
    Build();
    terminal.keys = {'Y'};
    terminal.bells = 0;
    EXPECT_FALSE(SaveIndexFile(*text, console.files, ViewPosition{}));
    EXPECT_EQ(terminal.bells, 0);
    EXPECT_EQ(terminal.keys.size(), 1u);
    std::error_code error;
    EXPECT_FALSE(fs::is_regular_file(text->indexFileName, error));
  }
}

// The index file removed while the text is read and a user's file made
// at its name, which the file system may give the freed inode number: the
// user's file is left byte for byte as it was, and so is its time. The
// inode's reuse is played by taking the new file's identity for the one
// in use.
TEST_F(IndexFileTest, AFileThatGotTheIndexFilesInodeIsNeverWritten) {
  UseSevenBlocks();
  terminal.keys = {'Y'};
  ASSERT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
  fs::rename(text->indexFileName, dir.File("removed.NDX"));
  const std::string mine = kSevenBlocksIndex.substr(0, 4) + "the user's own notes, not an index";
  dir.Write("story.NDX", mine);
  TempDir::Age(text->indexFileName, 3600);
  const FileTime age = ModifiedOf(text->indexFileName);
  FileIdentity reused;
  ASSERT_TRUE(console.files.IdentifyName(text->indexFileName, reused));
  text->indexIdentity.device = reused.device;
  text->indexIdentity.inode = reused.inode;
  SaveBookmark(*text, console.files, ViewPosition{5, 3, 17});
  EXPECT_EQ(IndexBytes(), mine);
  EXPECT_EQ(ModifiedOf(text->indexFileName), age);
}

// The file held is written only while it still holds this text's length
// and the table it was read with.
TEST_F(IndexFileTest, TheHeldFileIsWrittenOnlyWhileItHoldsThisTextsIndex) {
  const struct {
    const char* name;
    std::function<std::string(const std::string& index)> change;
  } cases[] = {
      {"another length",
       [](const std::string& index) { return FromHex("00f0ffff") + index.substr(4); }},
      {"a longer table", [](const std::string& index) { return index + FromHex("00100000"); }},
      {"cut short", [](const std::string& index) { return index.substr(0, 12); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text = std::make_unique<PagedText>();
    UseSevenBlocks();
    terminal.keys = {'Y'};
    ASSERT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
    // Changed in place: the same file, held, with other bytes.
    const std::string changed = c.change(IndexBytes());
    {
      std::ofstream out(text->indexFileName, std::ios::binary | std::ios::trunc);
      out << changed;
    }
    SaveBookmark(*text, console.files, ViewPosition{5, 3, 17});
    EXPECT_EQ(IndexBytes(), changed);
  }
}

TEST_F(IndexFileTest, AReadOnlyIndexFileIsReadAndItsBookmarkLeftAlone) {
  UseSevenBlocks();
  dir.Write("story.NDX", kSevenBlocksIndex);
  ASSERT_EQ(chmod(text->indexFileName.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string report;
  bool ran = RunUnprivileged(
      [&] {
        bool valid = ReadIndexFile(*text, console.files, nullptr);
        SaveBookmark(*text, console.files, ViewPosition{2, 2, 2});
        return std::string(valid ? "valid" : "invalid");
      },
      report);
  if (!ran) GTEST_SKIP() << report;
  EXPECT_EQ(report, "valid");
  EXPECT_EQ(IndexBytes(), kSevenBlocksIndex);
}

}  // namespace
